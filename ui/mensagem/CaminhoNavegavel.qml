import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// A path as named segments with chevrons between them; folder segments are
// clickable when `clicavel` is set.
Flickable {
    id: raiz
    property var segmentos: []
    property bool clicavel: false
    property real tamanho: 11
    signal pasta(var segmento)
    objectName: "caminhoNavegavel"
    implicitHeight: 17
    contentWidth: linha.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: segmentos.map(s => s.rotulo).join(" › ")
    Row {
        id: linha
        height: raiz.height
        spacing: 2
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: raiz.segmentos.length === 0 ? "pasta"
                : VisualizadoresDeArquivo.iconeDe(raiz.segmentos[raiz.segmentos.length - 1].rotulo, raiz.segmentos[raiz.segmentos.length - 1].pasta)
            cor: Tema.sobreSuperficieVariante
            lado: 13
        }
        Repeater {
            model: raiz.segmentos
            delegate: Row {
                id: seg
                required property var modelData
                required property int index
                readonly property bool ultimo: index === raiz.segmentos.length - 1
                height: linha.height
                spacing: 2
                Text {
                    visible: seg.index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u203A"
                    font.pixelSize: 13
                    color: Tema.sobreSuperficieVariante
                    opacity: 0.6
                    Accessible.ignored: true
                }
                AbstractButton {
                    id: botao
                    objectName: "caminho-segmento-" + seg.modelData.caminho
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: raiz.clicavel && seg.modelData.pasta
                    focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
                    hoverEnabled: enabled
                    implicitWidth: implicitContentWidth + 6
                    implicitHeight: implicitContentHeight + 2
                    ToolTip.visible: enabled && hovered
                    ToolTip.delay: 500
                    ToolTip.text: ServicosDaMensagem.t("Ir para a pasta")
                    onClicked: raiz.pasta(seg.modelData)
                    Accessible.name: seg.modelData.rotulo
                    Accessible.onPressAction: if (enabled) clicked()
                    background: Rectangle { radius: 5; color: botao.hovered ? Tema.pairar : "transparent" }
                    contentItem: Text {
                        leftPadding: 3
                        text: seg.modelData.rotulo
                        textFormat: Text.PlainText
                        font.pixelSize: Math.round(raiz.tamanho)
                        font.bold: seg.ultimo
                        color: seg.ultimo ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
