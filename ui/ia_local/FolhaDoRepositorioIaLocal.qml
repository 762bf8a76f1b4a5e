import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// _FolhaDoRepositorio: a repository's GGUF options, smallest first, each
// with its fit; its "Baixar" runs the download gate. Dismissing does nothing.
DialogoVexora {
    id: folha
    objectName: "ia-local-folha-do-repositorio"
    property CatalogoDaIaLocal catalogo
    property var dados: ({})
    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    margemDaJanela: 0
    width: parent ? Math.min(720, parent.width) : 720
    height: parent ? Math.min(implicitHeight, parent.height * 0.8) : implicitHeight
    title: dados.repo || ""
    focoInicial: lista
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    contentItem: ListView { // qmllint disable deferred-property-id
        id: lista
        objectName: "ia-local-opcoes"
        implicitHeight: contentHeight
        clip: true
        activeFocusOnTab: true
        Accessible.name: folha.title
        model: folha.dados.opcoes || []
        header: Column {
            width: lista.width
            spacing: 10
            bottomPadding: 10
            TextoDaIaLocal { width: parent.width; text: folha.dados.licenca || ""; fraco: true }
            TextoDaIaLocal {
                objectName: "ia-local-restrito"
                visible: folha.dados.restrito === true
                width: parent.width
                text: folha.dados.restricao || ""
                color: Tema.erro
            }
            TextoDaIaLocal {
                visible: folha.dados.semOpcoes === true
                width: parent.width
                text: Idioma.t("Este repositório não tem arquivos GGUF.")
            }
        }
        delegate: Item {
            id: opcao
            required property var modelData
            required property int index
            objectName: "ia-local-opcao-" + index
            width: lista.width
            height: Math.max(52, textos.implicitHeight + 12)
            Text { id: icone; anchors.verticalCenter: parent.verticalCenter; text: opcao.modelData.icone; font.pixelSize: Tema.tamanho(18); color: Tema.sobreSuperficie; Accessible.ignored: true }
            Column {
                id: textos
                anchors { left: icone.right; leftMargin: 12; right: baixar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                TextoDaIaLocal { width: parent.width; text: opcao.modelData.rotulo; font.weight: Font.DemiBold }
                TextoDaIaLocal { objectName: "ia-local-subtitulo-" + opcao.index; width: parent.width; text: opcao.modelData.subtitulo; tamanho: 12; fraco: true }
            }
            Botao {
                id: baixar
                objectName: "ia-local-baixar-opcao-" + opcao.index
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                enabled: opcao.modelData.podeBaixar
                text: Idioma.t("Baixar")
                Accessible.name: Idioma.t("Baixar") + " " + opcao.modelData.rotulo
                onClicked: {
                    folha.close()
                    folha.catalogo.baixarOpcao(opcao.index)
                }
            }
        }
    }
}
