import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// Asks the person before an external executor is paired from a link.
DialogoVexora {
    id: dialogo
    anchors.centerIn: parent
    objectName: "DialogoPareamento"
    property string texto: ""
    property bool respondido: false
    width: 460
    // Escape declines, as "Cancelar" does.
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Autorizar executor?")
    focoInicial: cancelar
    contentItem: Label {
        objectName: "textoDoPareamento"
        text: dialogo.texto
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "autorizarExecutor"
            text: Idioma.t("Autorizar")
            onClicked: dialogo.responder(true)
        }
        Botao {
            id: cancelar
            objectName: "cancelarPareamento"
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: dialogo.responder(false)
        }
    }
    function abrir(t: string) { texto = t; respondido = false; open() }
    function responder(sim: bool) { respondido = true; close(); ControleDaTela.responderPareamento(sim) }
    onClosed: if (!respondido) ControleDaTela.responderPareamento(false)
}
