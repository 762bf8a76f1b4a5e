import QtQuick
import QtQuick.Controls
import Vexora

// Asks before leaving while conversations are still working.
Dialog {
    id: alerta
    objectName: "AlertaSaidaVexora"
    modal: true
    closePolicy: Popup.NoAutoClose
    property string texto: ""
    property bool respondido: false
    width: 440
    background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo }
    header: Row {
        padding: 20
        spacing: 10
        Text { text: "⚠"; color: Tema.erro; font.pixelSize: 22 }
        Text {
            text: vexora.t("Sair do Vexora?")
            color: Tema.sobreSuperficie
            font { family: Tema.familia; pixelSize: Tema.tamanho(18); weight: Font.Bold }
        }
    }
    contentItem: Text {
        text: alerta.texto
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font { family: Tema.familia; pixelSize: Tema.tamanho(14) }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 16
        spacing: 8
        Button {
            objectName: "sairDoVexora"
            text: vexora.t("Sair do Vexora")
            contentItem: Text { text: parent.text; color: Tema.sobreErro; font.family: Tema.familia; horizontalAlignment: Text.AlignHCenter }
            background: Rectangle { color: Tema.erro; radius: Tema.raioDoBotao }
            onClicked: alerta.responder(true)
        }
        Button {
            objectName: "continuarTrabalhando"
            flat: true
            text: vexora.t("Continuar trabalhando")
            onClicked: alerta.responder(false)
        }
    }
    function abrir(t) { texto = t; respondido = false; open() }
    function responder(sim) { respondido = true; close(); vexora.responderAlertaSaida(sim) }
    onClosed: if (!respondido) vexora.responderAlertaSaida(false)
}
