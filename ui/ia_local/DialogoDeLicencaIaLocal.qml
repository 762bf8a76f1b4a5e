import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// _DialogoDeLicenca: the model's licence, accepted once per repository and
// licence before its download starts. Cancelling, Escape or a tap outside
// count as a refusal.
DialogoVexora {
    id: dialogo
    objectName: "ia-local-licenca"
    property CatalogoDaIaLocal catalogo
    property var dados: ({})
    property bool aceito: false
    property bool respondido: false
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480 + 40, parent ? parent.width - 32 : 520)
    title: Idioma.t("Licença do modelo")
    focoInicial: caixa
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        aceito = false
        respondido = false
    }
    function responder(sim: bool) {
        respondido = true
        close()
        catalogo.responderLicenca(sim)
    }
    onClosed: if (!respondido) catalogo.responderLicenca(false)
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 8
        TextoDaIaLocal { objectName: "ia-local-frase-da-licenca"; width: parent.width; text: dialogo.dados.frase || "" }
        TextoDaIaLocal { objectName: "ia-local-aviso-da-licenca"; width: parent.width; text: dialogo.dados.aviso || ""; tamanho: 13 }
        Botao {
            objectName: "ia-local-ler-licenca"
            visible: dialogo.dados.temLink === true
            flat: true
            icone: "abrirFora"
            text: Idioma.t("Ler a licença")
            Accessible.name: Idioma.t("Ler a licença")
            onClicked: dialogo.catalogo.abrirLicenca()
        }
        CaixaDeMarcar {
            id: caixa
            objectName: "ia-local-aceito"
            width: parent.width
            text: Idioma.t("Li e aceito a licença deste modelo")
            checked: dialogo.aceito
            font.family: Tema.familia
            Accessible.name: text
            Accessible.onPressAction: toggle()
            onCheckedChanged: dialogo.aceito = checked
        }
    }
    footer: Row {
        padding: 16
        spacing: 8
        layoutDirection: Qt.RightToLeft
        Botao {
            objectName: "ia-local-aceitar-e-baixar"
            highlighted: true
            enabled: dialogo.aceito
            text: Idioma.t("Baixar")
            onClicked: dialogo.responder(true)
        }
        Botao { objectName: "ia-local-recusar-licenca"; text: Idioma.t("Cancelar"); onClicked: dialogo.responder(false) }
    }
}
