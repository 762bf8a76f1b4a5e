import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// The full-page file viewer: the conversation's active file when the page's
// own file is one of its tabs, else the page's own file. Escape or the back
// button closes it.
Rectangle {
    id: pagina
    property var arquivo: ({})
    property string conversaId
    signal fechar()
    objectName: "visualizadorArquivoPage"
    color: Tema.fundo
    property var mostrado: escolher()
    function escolher() { return _escolherEntre(VisualizadoresDeArquivo.ativaDe(conversaId), VisualizadoresDeArquivo.abasDe(conversaId)) }
    function _escolherEntre(ativa, abas) {
        if (ativa.identidade !== undefined && abas.some(a => a.identidade === pagina.arquivo.identidade)) return ativa
        return pagina.arquivo
    }
    Connections {
        target: VisualizadoresDeArquivo
        function onMudou() { pagina.mostrado = pagina.escolher() }
    }
    onArquivoChanged: mostrado = escolher()
    Keys.onEscapePressed: pagina.fechar()
    Rectangle {
        id: barra
        width: parent.width
        height: 44
        color: Tema.superficie
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
        BotaoDeIcone {
            id: voltar
            objectName: "visualizador-voltar"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            icone: "voltar"
            rotulo: ServicosDaMensagem.t("Voltar")
            onClicked: pagina.fechar()
        }
        Text {
            anchors.left: voltar.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: ServicosDaMensagem.t("Visualizador de arquivos")
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    Repeater {
        // Keyed by the identity: another file gets a fresh viewer.
        model: [pagina.mostrado.identidade || ""]
        delegate: VisualizadorArquivo {
            required property string modelData
            objectName: "visualizador-" + modelData
            y: barra.height
            width: pagina.width
            height: pagina.height - barra.height
            arquivo: pagina.mostrado
            conversaId: pagina.conversaId
        }
    }
    function focarInicio() { voltar.forceActiveFocus() }
}
