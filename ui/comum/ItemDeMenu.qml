import QtQuick
import QtQuick.Controls

// A row of the program's menus: the theme's text on the menu's surface, the
// accent's wash under the pointer or the keyboard; a destroying one in
// the error colour.
MenuItem {
    id: item
    property bool perigo: false
    implicitHeight: 34
    leftPadding: 12
    rightPadding: 12
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    Accessible.name: text
    contentItem: Text {
        text: item.text
        font: item.font
        color: item.perigo ? Tema.erro : Tema.sobreSuperficie
        opacity: item.enabled ? 1 : 0.45
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    background: Rectangle {
        implicitWidth: 200
        radius: 6
        color: item.down ? Tema.foco : item.highlighted || item.hovered ? Tema.pairar : "transparent"
    }
}
