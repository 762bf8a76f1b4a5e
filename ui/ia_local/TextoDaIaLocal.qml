import QtQuick
import Vexora.Comum

// A text of the local AI page: plain, wrapped, read by screen readers.
Text {
    property real tamanho: 13
    property bool fraco: false
    property bool negrito: false
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(tamanho)
    font.weight: negrito ? Font.Bold : Font.Normal
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
