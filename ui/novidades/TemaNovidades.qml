pragma Singleton
import QtQuick
import Vexora.Comum

// The what's-new screens' frame and their five colours, from the app theme.
QtObject {
    readonly property int raio: 20
    readonly property int larguraMaxima: 520
    readonly property color fundo: Tema.superficie
    readonly property color destaque: Tema.primaria
    readonly property color sobreDestaque: Tema.sobrePrimaria
    readonly property color texto: Tema.sobreSuperficie
    readonly property color textoSuave: Tema.sobreSuperficieVariante
}
