import QtQuick
import QtQuick.Controls
import Vexora

// Asks the person before an external executor is paired from a link.
Dialog {
    id: dialogo
    objectName: "DialogoPareamento"
    modal: true
    closePolicy: Popup.NoAutoClose
    property string texto: ""
    property bool respondido: false
    width: 460
    title: vexora.t("Autorizar executor?")
    background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo }
    contentItem: Text {
        text: dialogo.texto
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font { family: Tema.familia; pixelSize: Tema.tamanho(14) }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 16
        spacing: 8
        Button { objectName: "autorizarExecutor"; text: vexora.t("Autorizar"); onClicked: dialogo.responder(true) }
        Button { objectName: "cancelarPareamento"; flat: true; text: vexora.t("Cancelar"); onClicked: dialogo.responder(false) }
    }
    function abrir(t) { texto = t; respondido = false; open() }
    function responder(sim) { respondido = true; close(); vexora.responderPareamento(sim) }
    onClosed: if (!respondido) vexora.responderPareamento(false)
}
