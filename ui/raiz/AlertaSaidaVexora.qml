import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// Asks before leaving while conversations are still working.
DialogoVexora {
    id: alerta
    anchors.centerIn: parent
    objectName: "AlertaSaidaVexora"
    property string texto: ""
    property bool respondido: false
    width: 440
    title: Idioma.t("Sair do Vexora?")
    icone: "aviso"
    focoInicial: continuar
    contentItem: Label {
        objectName: "textoDoAlertaSaida"
        text: alerta.texto
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "sairDoVexora"
            text: Idioma.t("Sair do Vexora")
            highlighted: true
            perigo: true
            onClicked: alerta.responder(true)
        }
        Botao {
            id: continuar
            objectName: "continuarTrabalhando"
            flat: true
            text: Idioma.t("Continuar trabalhando")
            onClicked: alerta.responder(false)
        }
    }
    function abrir(t: string) { texto = t; respondido = false; open() }
    function responder(sim: bool) { respondido = true; close(); ControleDaTela.responderAlertaSaida(sim) }
    onClosed: if (!respondido) ControleDaTela.responderAlertaSaida(false)
}
