import QtQuick
import QtQuick.Controls

// The program's pop-up menu: a rounded card in the theme's surface with
// its border, holding ItemDeMenu rows.
Menu {
    id: menu
    padding: 6
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    delegate: ItemDeMenu {}
    background: Rectangle {
        implicitWidth: 220
        radius: 10
        color: Tema.superficie
        border.width: 1
        border.color: Tema.contornoVariante
    }
}
