import QtQuick

// A row that opens a page outside the program (a tool's site, a source of
// an answer): drawn as the list row, heard as a link. Every control of this
// Qt reports its own class's role and none is a link, so the row is a plain
// item that takes Tab, the pointer, Enter and Space itself. Its content goes
// in as children, inside the paddings.
Item {
    id: linha
    property string text: ""
    property real leftPadding: 12
    property real rightPadding: 12
    property real topPadding: 8
    property real bottomPadding: 8
    property real radius: 0
    readonly property bool hovered: pairar.hovered
    readonly property bool down: toque.pressed
    // Focus the keyboard or a screen reader gave, as a control's.
    readonly property bool visualFocus: activeFocus && !_peloPonteiro
    property bool _peloPonteiro: false
    signal clicked()

    implicitWidth: 100
    implicitHeight: 40
    activeFocusOnTab: enabled
    onActiveFocusChanged: if (!activeFocus) _peloPonteiro = false
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: linha._agir()
    Keys.onReturnPressed: linha._agir()
    Keys.onEnterPressed: linha._agir()
    Keys.onSpacePressed: linha._agir()

    // Acts once, as a click; a disabled row does nothing. The focus moves
    // here, so that whatever it opens gives it back to this row.
    function _agir() {
        if (!linha.enabled) return
        linha.forceActiveFocus()
        linha.clicked()
    }

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: linha.radius
        color: linha.down ? Tema.foco : (linha.hovered || linha.visualFocus) ? Tema.pairar : "transparent"
    }
    HoverHandler {
        id: pairar
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: toque
        onPressedChanged: if (pressed) linha._peloPonteiro = true
        onTapped: linha._agir()
    }
}
