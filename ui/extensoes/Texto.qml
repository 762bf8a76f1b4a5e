import QtQuick
import Vexora.Comum

// A plain text a screen reader reads: outside text stays plain.
Text {
    property int tamanho: 13
    property bool fraco: false
    property bool negrito: false
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(tamanho)
    font.weight: negrito ? Font.Bold : Font.Normal
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
