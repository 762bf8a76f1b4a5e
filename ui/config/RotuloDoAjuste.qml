import QtQuick
import Vexora.Comum

// A text a person reads on the settings screens: plain text, wrapped, read
// by a screen reader.
Text {
    property real tamanho: 13
    property bool fraco: false
    property bool negrito: false
    property bool titulo: false
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(tamanho)
    font.weight: negrito || titulo ? Font.DemiBold : Font.Normal
    Accessible.role: titulo ? Accessible.Heading : Accessible.StaticText
    Accessible.name: text
}
