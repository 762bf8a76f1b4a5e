import QtQuick
import QtQuick.Controls

// A row that acts when pressed (a menu's entry, a picker's option that acts
// at once, a row that opens a page): drawn as the list row, with an icon of
// the program's set before its text, and heard as a button. This Qt reports
// a list row as "list item" whatever role it is given; a button reports
// "push button". It takes Tab, and the window's focus ring goes round it.
AbstractButton {
    id: linha
    // The row stands for the place or the choice now on screen.
    property bool highlighted: false
    property string icone: ""
    property color corDoIcone: Tema.sobreSuperficieVariante
    property int ladoDoIcone: Tema.icone
    readonly property real _recuo: icone !== "" ? ladoDoIcone + spacing : 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    spacing: 8
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    palette.text: Tema.sobreSuperficie
    palette.windowText: Tema.sobreSuperficie
    palette.buttonText: Tema.sobreSuperficie
    Accessible.name: text
    // Pressed by a screen reader as by a click: focus moves to it, so that
    // a dialog it opens gives the focus back here. A disabled one does
    // nothing, as for a click.
    Accessible.onPressAction: {
        if (!linha.enabled) return
        if (linha.focusPolicy !== Qt.NoFocus) linha.forceActiveFocus()
        linha.clicked()
    }
    // The text's size, measured here: no id can sit inside the deferred
    // content item.
    TextMetrics {
        id: medida
        font: linha.font
        text: linha.text
    }
    contentItem: Item {
        implicitWidth: linha._recuo + Math.ceil(medida.advanceWidth)
        // The icon sits in the padding's room: the row keeps the list row's height.
        implicitHeight: Math.ceil(medida.height)
        Icone {
            visible: linha.icone !== ""
            anchors.verticalCenter: parent.verticalCenter
            nome: linha.icone
            cor: linha.corDoIcone
            lado: linha.ladoDoIcone
            opacity: linha.enabled ? 1 : 0.5
        }
        Text {
            x: linha._recuo
            width: parent.width - x
            height: parent.height
            text: linha.text
            font: linha.font
            color: Tema.sobreSuperficie
            opacity: linha.enabled ? 1 : 0.5
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        color: linha.down ? Tema.foco : linha.highlighted ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
    }
}
