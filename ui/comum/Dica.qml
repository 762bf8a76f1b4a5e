import QtQuick
import QtQuick.Controls

// The program's tooltip, as the window's attached tooltips are drawn: the
// theme's text colour as its card, its surface as the words. Words only,
// never markup: a tooltip often shows what a server or a person wrote.
ToolTip {
    id: dica
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(12)
    padding: 8
    contentItem: Text {
        text: dica.text
        font: dica.font
        textFormat: Text.PlainText
        color: Tema.superficie
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 8
        color: Tema.sobreSuperficie
    }
}
