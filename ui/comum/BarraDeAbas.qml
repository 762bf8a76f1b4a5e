import QtQuick
import QtQuick.Controls

// The program's tab bar: its tabs (AbaVexora) on the page's own colour over
// one hairline, in the theme's type.
TabBar {
    id: barra
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    spacing: 0
    background: Rectangle {
        implicitHeight: 40
        color: "transparent"
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Tema.contornoVariante
        }
    }
}
