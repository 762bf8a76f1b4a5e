import QtQuick
import QtQuick.Controls

// A row of the program's lists: the theme's text on the list's own colour,
// the accent's wash under the pointer, a stronger one pressed or chosen.
ItemDelegate {
    id: linha
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    palette.text: Tema.sobreSuperficie
    palette.windowText: Tema.sobreSuperficie
    palette.highlightedText: Tema.sobreSuperficie
    contentItem: Text {
        text: linha.text
        font: linha.font
        color: Tema.sobreSuperficie
        opacity: linha.enabled ? 1 : 0.5
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        color: linha.down ? Tema.foco : linha.highlighted ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
    }
}
