import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The media of a bubble: a picture inline (opened zoomed on a tap), or a
// card that hands audio, video and documents to the system's application.
Item {
    id: midia
    property string contaId: ""
    property string midiaId: ""
    property string tipo: ""
    property string mime: ""
    property string nome: ""
    readonly property MidiaDeMensagem estado: vm
    implicitWidth: vm.imagem ? (imagem.status === Image.Ready ? imagem.width : 220) : 240
    implicitHeight: vm.imagem ? (imagem.status === Image.Ready ? imagem.height : 160) : cartao.implicitHeight

    MidiaDeMensagem {
        id: vm
        contaId: midia.contaId
        midiaId: midia.midiaId
        tipo: midia.tipo
        mime: midia.mime
        nome: midia.nome
    }
    // Pictures download as they are drawn; the rest when tapped.
    Component.onCompleted: if (midia.tipo === "image" || midia.tipo === "sticker") vm.baixar()

    // A picture, or its placeholder until it decodes (one that never does stays one).
    Rectangle {
        objectName: "midia-caixa-" + midia.midiaId
        visible: vm.imagem && imagem.status !== Image.Ready
        width: 220
        height: 160
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.08)
        IndicadorDeEspera { anchors.centerIn: parent; running: vm.baixando; visible: vm.baixando; width: 32; height: 32 }
        Label {
            anchors.fill: parent
            anchors.margins: 8
            visible: vm.erro !== ""
            text: vm.erro
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Tema.erro
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Accessible.role: Accessible.Graphic
        Accessible.name: midia.tipo === "sticker" ? Idioma.t("Figurinha") : Idioma.t("Foto")
    }
    Image {
        id: imagem
        objectName: "midia-imagem-" + midia.midiaId
        visible: vm.imagem && status === Image.Ready
        source: vm.fonte
        asynchronous: true
        width: midia.tipo === "sticker" ? 120 : 260
        height: status === Image.Ready && implicitWidth > 0 ? Math.min(360, width * implicitHeight / implicitWidth) : 160
        fillMode: Image.PreserveAspectCrop
        // Decoded at the width the bubble draws: a phone's photo is
        // thousands of pixels wide, and a conversation holds many.
        sourceSize.width: width * Screen.devicePixelRatio
        Accessible.role: Accessible.Graphic
        Accessible.name: midia.tipo === "sticker" ? Idioma.t("Figurinha") : Idioma.t("Foto")
        TapHandler { onTapped: midia.abrirFoto() }
    }
    // What a tap on the picture does, and the keyboard's and a screen
    // reader's press of its bubble: false when there is no picture to open.
    function abrirFoto(): bool {
        if (!vm.imagem || imagem.status !== Image.Ready) return false
        zoom.popup().abrir()
        return true
    }
    // Built on the first tap: most pictures are never opened.
    SobDemanda {
        id: zoom
        sourceComponent: DialogoVexora {
            id: ampliada
            objectName: "mensagens-imagem-zoom-" + midia.midiaId
            title: Idioma.t("Foto")
            anchors.centerIn: Overlay.overlay
            width: Overlay.overlay ? Overlay.overlay.width - 64 : 600
            height: Overlay.overlay ? Overlay.overlay.height - 64 : 400
            focoInicial: fecharZoom
            property real escala: 1
            function abrir() { escala = 1; open() }
            Flickable {
                id: quadro
                anchors.fill: parent
                clip: true
                contentWidth: Math.max(width, grande.width)
                contentHeight: Math.max(height, grande.height)
                Image {
                    id: grande
                    objectName: "mensagens-imagem-grande-" + midia.midiaId
                    source: ampliada.opened ? vm.fonte : ""
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    // Decoded at the dialog's own size, not the photo's (its
                    // shape known from the bubble's copy).
                    sourceSize.width: Math.min(ampliada.width, ampliada.height * imagem.implicitWidth / Math.max(1, imagem.implicitHeight))
                                      * Screen.devicePixelRatio
                    width: quadro.width * ampliada.escala
                    height: quadro.height * ampliada.escala
                    anchors.centerIn: ampliada.escala <= 1 ? parent : undefined
                    Accessible.role: Accessible.Graphic
                    Accessible.name: Idioma.t("Foto")
                }
                WheelHandler {
                    onWheel: (evento) => ampliada.escala = Math.max(1, Math.min(6, ampliada.escala * (evento.angleDelta.y > 0 ? 1.2 : 1 / 1.2)))
                }
                PinchHandler { target: null; onActiveScaleChanged: ampliada.escala = Math.max(1, Math.min(6, activeScale)) }
            }
            footer: DialogButtonBox {
                Botao { text: Idioma.t("Ampliar"); onClicked: ampliada.escala = Math.min(6, ampliada.escala * 1.5) }
                Botao { id: fecharZoom; text: Idioma.t("Fechar"); objectName: "mensagens-imagem-fechar-" + midia.midiaId; onClicked: ampliada.close() }
            }
        }
    }

    // Audio, video and documents: tapped, handed to the system.
    LinhaDeBotao {
        id: cartao
        objectName: "midia-" + midia.midiaId
        visible: !vm.imagem
        width: 240
        enabled: !vm.baixando
        padding: 8
        Accessible.name: vm.rotulo + (vm.erro !== "" ? ". " + vm.erro : "")
        onClicked: vm.tocarOuAbrir()
        background: Rectangle { radius: 8; color: Qt.rgba(0, 0, 0, cartao.hovered ? 0.10 : 0.06) }
        contentItem: RowLayout {
            spacing: 10
            Item {
                implicitWidth: 28
                implicitHeight: 28
                Icone {
                    anchors.centerIn: parent
                    visible: !vm.baixando
                    nome: midia.tipo === "audio" || midia.tipo === "video" ? "reproduzir" : "arquivo"
                    lado: 22
                }
                IndicadorDeEspera { anchors.fill: parent; running: vm.baixando; visible: vm.baixando }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: vm.rotulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficie
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.ignored: true
                }
                Label {
                    objectName: "midia-erro-" + midia.midiaId
                    Layout.fillWidth: true
                    visible: vm.erro !== ""
                    text: vm.erro
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tema.erro
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
        }
    }
}
