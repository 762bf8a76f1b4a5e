import QtQuick
import QtQuick.Controls

// A tab of the app's tab bars: the chosen one in the accent with a line
// under it, the others in the secondary text colour, both on the bar's own
// colour.
TabButton {
    id: aba
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    font.weight: checked ? Font.DemiBold : Font.Normal
    Accessible.name: text
    // Said as the tab's own state, with or without a bridge asking.
    Accessible.checkable: true
    Accessible.checked: checked
    // A press through the screen reader selects the tab as a click does;
    // a tab whose bar says which is open (not checkable) only asks for it.
    Accessible.onPressAction: {
        if (aba.checkable) aba.checked = true
        aba.clicked()
    }
    contentItem: Text {
        text: aba.text
        font: aba.font
        color: aba.checked ? Tema.primaria : Tema.sobreSuperficieVariante
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    background: Rectangle {
        implicitHeight: 40
        color: aba.down ? Tema.foco : aba.hovered ? Tema.pairar : "transparent"
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 2
            color: Tema.primaria
            visible: aba.checked
        }
    }
}
