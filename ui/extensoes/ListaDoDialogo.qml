import QtQuick
import Vexora.Comum

// A drop-down list in a dialog, drawn like the dialog's text fields.
ListaSuspensa {
    id: lista
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: lista.visualFocus ? Tema.primaria : "transparent" }
}
