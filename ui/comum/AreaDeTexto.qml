import QtQuick
import QtQuick.Controls

// The program's text area: the theme's text, hint and selection colours.
// It draws no edge of its own: the card or field round it does.
TextArea {
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    padding: 10
    color: Tema.sobreSuperficie
    placeholderTextColor: Tema.textoDeExemplo
    selectionColor: Tema.selecao
    selectedTextColor: Tema.sobreSuperficie
}
