import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// "Instalar por link": the address of a manifest, fetched and then reviewed.
DialogoVexora {
    id: d
    objectName: "plugin-link"
    property AcoesDePluginsNaTela estado: AcoesDePluginsNaTela {}
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Instalar por link")
    focoInicial: campo

    // Closed without an address, the flow ends with nothing installed.
    property string _endereco: ""
    function limpar() { campo.text = "" }
    function continuar() {
        d._endereco = campo.text.trim()
        d.close()
    }
    onAboutToShow: _endereco = ""
    onClosed: {
        d.estado.instalarPorLink(d._endereco)
        campo.text = ""
    }

    Column {
        width: d.availableWidth
        spacing: 6
        Texto { text: Idioma.t("Endereço HTTPS do manifesto"); negrito: true }
        CampoDeTexto {
            id: campo
            objectName: "plugin-link-endereco"
            width: parent.width
            placeholderText: "https://…/plugin.json"
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            Accessible.name: Idioma.t("Endereço HTTPS do manifesto")
            background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campo.activeFocus ? Tema.primaria : "transparent" }
            onAccepted: d.continuar()
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "plugin-link-continuar"
            text: Idioma.t("Continuar")
            highlighted: true
            onClicked: d.continuar()
        }
        Botao { objectName: "plugin-link-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
    }
}
