import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// The conversation's file viewer as a side panel: its active tab, or how to
// open one. Another file gets a fresh viewer.
Item {
    id: painel
    objectName: "PainelDoVisualizador"
    property string conversaId
    property var ativa: VisualizadoresDeArquivo.ativaDe(conversaId)
    Connections {
        target: VisualizadoresDeArquivo
        function onMudou() { painel.ativa = VisualizadoresDeArquivo.ativaDe(painel.conversaId) }
    }
    Repeater {
        model: painel.ativa.identidade !== undefined ? [painel.ativa.identidade] : []
        delegate: VisualizadorArquivo {
            required property string modelData
            objectName: "arquivo-" + modelData
            width: painel.width
            height: painel.height
            arquivo: painel.ativa
            conversaId: painel.conversaId
        }
    }
    Label {
        objectName: "semArquivo"
        visible: painel.ativa.identidade === undefined
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Idioma.t("Abra um arquivo da conversa ou do projeto para visualizar.")
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
