import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// The strip of source cards under an answer that searched the web.
Column {
    id: raiz
    property var fontes: []
    property bool pequenas: false
    property var modelo
    readonly property real larguraDoCartao: modelo ? modelo.larguraDoCartaoDeFonte(width) : 220
    objectName: "fontesDaResposta"
    topPadding: 16
    spacing: 8
    Row {
        spacing: 5
        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "navegador"; cor: Tema.sobreSuperficieVariante; lado: 14 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: ServicosDaMensagem.t("Fontes da internet")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    ListView {
        objectName: raiz.pequenas ? "fontes-cartoes-pequenos" : "fontes-cartoes-medios"
        width: raiz.width
        height: raiz.pequenas ? 116 : 158
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: raiz.fontes
        delegate: CartaoFonte {
            required property var modelData
            fonte: modelData
            pequeno: raiz.pequenas
            width: raiz.larguraDoCartao
            height: ListView.view.height
        }
    }
}
