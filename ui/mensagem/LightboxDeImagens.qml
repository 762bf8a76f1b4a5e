import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// The full-window lightbox: one page per picture, swiped, zoomed 1 to 5
// times; sensitive pages stay blurred until their own button.
Popup {
    id: caixa
    property var fontes: []
    property int inicio: 0
    property string mime: "image/jpeg"
    property var sensiveis: []
    property var reveladas: []
    // Pictures of an answer: loaded as their tiles load them.
    property bool daResposta: false
    property string pastaPermitida
    readonly property int atual: paginas.currentIndex
    function protegida(i) { return i < sensiveis.length && sensiveis[i] === true && reveladas.indexOf(i) < 0 }
    objectName: "lightboxDeImagens"
    NomeDoPopup { popup: caixa; nome: ServicosDaMensagem.t("Imagens da conversa") }
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.87) }
    background: Item {}
    onOpened: { paginas.currentIndex = inicio; fechar.forceActiveFocus() }
    Item {
        anchors.fill: parent
        SwipeView {
            id: paginas
            objectName: "paginasDoLightbox"
            anchors.fill: parent
            Repeater {
                model: caixa.fontes
                delegate: Item {
                    id: pagina
                    required property string modelData
                    required property int index
                    readonly property bool protegida: caixa.protegida(index)
                    Flickable {
                        id: area
                        anchors.fill: parent
                        anchors.margins: 24
                        contentWidth: Math.max(width, quadro.width * quadro.scale)
                        contentHeight: Math.max(height, quadro.height * quadro.scale)
                        interactive: quadro.scale > 1
                        clip: true
                        QuadroDeImagem {
                            id: quadro
                            objectName: "quadroDoLightbox"
                            anchors.centerIn: parent
                            width: area.width
                            height: area.height
                            lado: 4096
                            daResposta: caixa.daResposta
                            pastaPermitida: caixa.pastaPermitida
                            fonte: pagina.modelData
                            visible: !pagina.protegida
                        }
                        PinchHandler { target: quadro; minimumScale: 1; maximumScale: 5 }
                        WheelHandler {
                            onWheel: function(ev) { quadro.scale = Math.max(1, Math.min(5, quadro.scale * (ev.angleDelta.y > 0 ? 1.15 : 1 / 1.15))) }
                        }
                    }
                    Desfoque {
                        anchors.fill: area
                        visible: pagina.protegida
                        fonte: quadro
                        raio: 48
                        amostras: 97
                        desvio: 28
                    }
                    Rectangle { anchors.fill: parent; visible: pagina.protegida; color: Qt.rgba(0, 0, 0, 0.46) }
                    Icone {
                        anchors.centerIn: parent
                        visible: quadro.estado === "falhou" && !pagina.protegida
                        nome: visible ? "bloqueio" : ""
                        cor: Qt.rgba(1, 1, 1, 0.54)
                        lado: 48
                    }
                    Botao {
                        objectName: "revelarNoLightbox"
                        anchors.centerIn: parent
                        visible: pagina.protegida
                        icone: "olho"
                        text: ServicosDaMensagem.t("Ver conteúdo sensível")
                        Accessible.name: ServicosDaMensagem.t("Ver conteúdo sensível")
                        onClicked: caixa.reveladas = caixa.reveladas.concat([pagina.index])
                    }
                }
            }
        }
        Row {
            x: 12
            y: 12
            spacing: 8
            BotaoRedondo {
                id: fechar
                objectName: "fecharLightbox"
                icone: "fechar"
                palette.button: Qt.rgba(0, 0, 0, 0.4)
                palette.buttonText: "white"
                ToolTip.visible: hovered
                ToolTip.text: ServicosDaMensagem.t("Fechar")
                Accessible.name: ServicosDaMensagem.t("Fechar")
                onClicked: caixa.close()
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            spacing: 10
            Text {
                objectName: "contadorDoLightbox"
                visible: caixa.fontes.length >= 2
                anchors.verticalCenter: parent.verticalCenter
                text: (caixa.atual + 1) + "/" + caixa.fontes.length
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            BotaoRedondo {
                objectName: "baixarNoLightbox"
                visible: !(caixa.atual < caixa.sensiveis.length && caixa.sensiveis[caixa.atual] === true)
                icone: "baixar"
                palette.button: Qt.rgba(0, 0, 0, 0.4)
                palette.buttonText: "white"
                ToolTip.visible: hovered
                ToolTip.text: ServicosDaMensagem.t("Baixar imagem")
                Accessible.name: ServicosDaMensagem.t("Baixar imagem")
                onClicked: ServicosDaMensagem.baixarArquivo(paginas, caixa.fontes[caixa.atual], caixa.mime, "")
            }
        }
    }
}
