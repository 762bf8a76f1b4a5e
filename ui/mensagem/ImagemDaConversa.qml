import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// A picture of a conversation as a tile: blurred behind a veil while it is
// sensitive and not revealed; a tap opens the lightbox over the group; a
// picture that is not sensitive offers its download.
AbstractButton {
    id: tile
    property var fontes: []
    property int indice: 0
    property string mime: "image/jpeg"
    property bool sensivel: false
    property var sensiveis: null
    // A picture the answer's markdown names: loaded only from the web, data
    // URIs and the conversation's project.
    property bool daResposta: false
    property string pastaPermitida
    property bool revelada: false
    // The save-privately action of a sensitive picture of an answer: the
    // conversation it keeps the copy in (empty: no action).
    property string salvarNaConversa
    property bool salvando: false
    readonly property var flags: {
        const r = []
        for (let i = 0; i < fontes.length; ++i) {
            let f = sensiveis && i < sensiveis.length ? sensiveis[i] === true : (i === indice ? sensivel : false)
            r.push(f || ServicosDaMensagem.marcadaComoSensivel(fontes[i]))
        }
        return r
    }
    readonly property bool oculta: flags[indice] === true && !revelada
    readonly property string mostrada: ServicosDaMensagem.semMarcaSensivel(fontes[indice] || "")
    readonly property bool estreita: Window.window ? Window.window.width < 700 : false
    readonly property real maxW: estreita ? 240 : 340
    readonly property real maxH: estreita ? 180 : 230
    readonly property size natural: quadro.estado === "pronta" ? quadro.tamanhoNatural : Qt.size(150, 120)
    readonly property real escala: Math.min(1, maxW / Math.max(1, natural.width), maxH / Math.max(1, natural.height))
    objectName: "imagemDaConversa"
    implicitWidth: Math.max(96, Math.min(maxW, natural.width * escala))
    implicitHeight: Math.max(72, Math.min(maxH, natural.height * escala))
    padding: 0
    onClicked: {
        if (oculta) { revelada = true; return }
        ServicosDaMensagem.abrirImagem(tile.fontes.map(f => ServicosDaMensagem.semMarcaSensivel(f)), indice, mime, flags,
                                revelada ? [indice] : [], tile.daResposta, tile.pastaPermitida)
    }
    Accessible.role: Accessible.Button
    Accessible.name: oculta ? ServicosDaMensagem.t("Revelar conteúdo sensível") : ServicosDaMensagem.t("Abrir imagem")
    Accessible.onPressAction: clicked()
    background: Rectangle {
        radius: 10
        color: Tema.superficieAlta
        border.color: Tema.contornoVariante
    }
    Item {
        anchors.fill: parent
        id: moldura
        clip: true
        QuadroDeImagem {
            id: quadro
            anchors.fill: parent
            fonte: tile.mostrada
            daResposta: tile.daResposta
            pastaPermitida: tile.pastaPermitida
            visible: !tile.oculta && estado === "pronta"
        }
        Desfoque {
            anchors.fill: quadro
            visible: tile.oculta && quadro.estado === "pronta"
            fonte: quadro
        }
        Rectangle { anchors.fill: parent; visible: tile.oculta; color: Qt.rgba(0, 0, 0, 0.38) }
        IndicadorDeEspera {
            anchors.centerIn: parent
            visible: quadro.estado === "carregando"
            running: visible
            width: 32; height: 32
        }
        Icone {
            objectName: "imagemQuebrada"
            anchors.centerIn: parent
            visible: quadro.estado === "falhou"
            nome: visible ? "bloqueio" : ""
            cor: Tema.sobreSuperficieVariante
            lado: 28
        }
        Botao {
            objectName: "verConteudoSensivel"
            anchors.centerIn: parent
            visible: tile.oculta
            icone: "olho"
            text: ServicosDaMensagem.t("Ver conteúdo sensível")
            font.pixelSize: 12
            Accessible.name: ServicosDaMensagem.t("Ver conteúdo sensível")
            onClicked: tile.revelada = true
        }
        AbstractButton {
            id: salvar
            objectName: "salvarImagemPrivada"
            visible: tile.flags[tile.indice] === true && tile.salvarNaConversa.length > 0 && ServicosDaMensagem.fonteRemota(tile.mostrada)
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            enabled: !tile.salvando
            padding: 6
            leftPadding: 9
            rightPadding: 9
            contentItem: Row {
                spacing: 4
                IndicadorDeEspera { visible: tile.salvando; running: visible; width: 12; height: 12 }
                Icone { visible: !tile.salvando; anchors.verticalCenter: parent.verticalCenter; nome: "cadeado"; cor: "white"; lado: 12 }
                Text { text: ServicosDaMensagem.t("Salvar"); font.pixelSize: 11; font.weight: Font.DemiBold; color: "white"; Accessible.ignored: true }
            }
            background: Rectangle { radius: height / 2; color: Qt.rgba(0, 0, 0, 0.62) }
            Accessible.role: Accessible.Button
            Accessible.name: ServicosDaMensagem.t("Salvar")
            Accessible.onPressAction: clicked()
            onClicked: {
                if (tile.salvando) return
                tile.salvando = true
                ServicosDaMensagem.salvarImagemSensivel(tile, tile.salvarNaConversa, tile.fontes[tile.indice])
            }
            Connections {
                target: ServicosDaMensagem
                function onImagemSalva(vista) { if (vista === tile) tile.salvando = false }
            }
        }
        BotaoRedondo {
            objectName: "baixarImagem"
            visible: tile.flags[tile.indice] !== true
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            width: 28; height: 28
            icone: "baixar"
            palette.button: Qt.rgba(0, 0, 0, 0.58)
            palette.buttonText: "white"
            ToolTip.visible: hovered
            ToolTip.text: ServicosDaMensagem.t("Baixar imagem")
            Accessible.name: ServicosDaMensagem.t("Baixar imagem")
            onClicked: ServicosDaMensagem.baixarArquivo(tile, tile.mostrada, tile.mime, "")
        }
    }
}
