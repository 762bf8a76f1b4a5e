import QtQuick
import QtQuick.Controls

// The program's one-line text field: the field surface with a thin edge,
// the accent's edge while it has the focus, in the theme's sizes.
TextField {
    id: campo
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    leftPadding: Tema.margemDoCampo
    rightPadding: Tema.margemDoCampo
    topPadding: 8
    bottomPadding: 8
    color: Tema.sobreSuperficie
    placeholderTextColor: Tema.textoDeExemplo
    selectionColor: Tema.selecao
    selectedTextColor: Tema.sobreSuperficie
    verticalAlignment: TextInput.AlignVCenter
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Tema.alturaDoCampo
        radius: Tema.raioDoBotao
        color: Tema.fundoDoCampo
        opacity: campo.enabled ? 1 : 0.6
        border.width: campo.activeFocus ? 2 : 1
        border.color: campo.activeFocus ? Tema.primaria : Tema.bordaDoCampo
    }
}
