import QtQuick
import QtQuick.Window
import Vexora.Comum
import Vexora.Raiz

// The window of every run: the splash, then the root view or the
// broken-start screen.
Window {
    id: janela
    objectName: "janela"
    width: 1280
    height: 860
    visible: false
    title: "Zade Vexora IA"
    color: ControleDaTela.fase === "quebrado" ? Tema.fundoQuebrado : Tema.fundo

    palette.window: Tema.fundo
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.highlight: Tema.primaria
    palette.highlightedText: Tema.sobrePrimaria
    // The controls' own style draws a highlighted button, a switch that is
    // on and a slider's filled part in "dark", and their borders and
    // tracks in "mid" and "midlight".
    palette.dark: Tema.primaria
    palette.brightText: Tema.sobrePrimaria
    palette.mid: Tema.sobreSuperficieVariante
    palette.midlight: Tema.contornoVariante
    palette.light: Tema.superficieAlta
    palette.placeholderText: Tema.sobreSuperficieVariante
    palette.toolTipBase: Tema.sobreSuperficie
    palette.toolTipText: Tema.superficie

    CarregadorSeguro {
        id: fase
        objectName: "fase"
        anchors.fill: parent
        focus: true
        source: ControleDaTela.fase === "quebrado" ? Qt.resolvedUrl("ArranqueQuebrado.qml")
              : ControleDaTela.fase === "raiz" ? Qt.resolvedUrl("VelorinVuDiv.qml")
              : Qt.resolvedUrl("TelaArranqueVexora.qml")
    }

    // Enter on buttons, Tab out of text areas and the focus ring, for
    // every screen of the window.
    AnelDeFoco {}

    // Every text passes through the lookup when it is built: a new display
    // language builds the view again.
    Connections {
        target: Idioma
        function onCodigoMudou() { fase.recarregar() }
    }
}
