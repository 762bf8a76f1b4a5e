import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// A fenced code block of an answer (`_CodeBlock`): language, preview and
// copy, the highlighted lines; only the lines in sight are built.
Rectangle {
    id: bloco
    property string info
    property string codigo
    property bool escuro: Tema.escuro
    property var mensagem
    readonly property string linguagem: info.trim().toLowerCase().split(/\s+/)[0] || ""
    readonly property real alturaDaLinha: 17.5
    readonly property real alturaMaxima: 560
    objectName: "blocoDeCodigo"
    radius: 12
    color: escuro ? "#11151C" : "#F6F8FA"
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.35)
    border.width: 1
    implicitHeight: cabecalho.height + lista.height + 12
    ModeloDeCodigo {
        id: linhas
        codigo: bloco.codigo
        linguagem: bloco.linguagem.length > 0 ? bloco.linguagem : "plaintext"
        escuro: bloco.escuro
    }
    FontMetrics {
        id: medida
        font.family: Tema.mono
        font.pixelSize: 12
    }
    Row {
        id: cabecalho
        x: 12
        width: parent.width - 24
        height: 32
        Text {
            width: parent.width - copiar.width - previa.width
            anchors.verticalCenter: parent.verticalCenter
            text: bloco.linguagem.length > 0 ? bloco.linguagem : "código"
            color: Tema.sobreSuperficieVariante
            font.pixelSize: 11
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        // Made only for a page or a drawing: most code has no preview.
        Loader {
            id: previa
            active: ServicosDaMensagem.previaEhVisivel(bloco.linguagem, bloco.codigo)
            visible: active
            sourceComponent: BotaoDeIcone {
                objectName: "verNoNavegador"
                icone: "reproduzir"
                rotulo: ServicosDaMensagem.t("Ver no navegador")
                onClicked: if (bloco.mensagem) bloco.mensagem.abrirPrevia(bloco.linguagem, bloco.codigo)
            }
        }
        BotaoDeIcone {
            id: copiar
            objectName: "copiarCodigo"
            icone: "copiar"
            rotulo: ServicosDaMensagem.t("Copiar código")
            onClicked: ServicosDaMensagem.copiar(bloco.codigo, "Código copiado")
        }
    }
    ListView {
        id: lista
        objectName: "linhasDoCodigo"
        x: 12
        y: cabecalho.height
        width: parent.width - 24
        height: Math.min(count * bloco.alturaDaLinha, bloco.alturaMaxima)
        clip: true
        model: linhas.linhas
        interactive: contentHeight > height || contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        contentWidth: Math.max(width, linhas.maiorLinha * medida.averageCharacterWidth + 8)
        delegate: Text {
            required property string html
            height: bloco.alturaDaLinha
            text: html
            textFormat: Text.RichText
            wrapMode: Text.NoWrap
            color: bloco.escuro ? "#D7DAE0" : "#24292F"
            font.family: Tema.mono
            font.pixelSize: 12
        }
        Accessible.role: Accessible.StaticText
        Accessible.name: bloco.codigo.substring(0, 2000)
    }
    BarrasDeRolagem {
        alvo: lista
        vertical: lista.count * bloco.alturaDaLinha > bloco.alturaMaxima
        horizontal: lista.width > 0 && lista.contentWidth > lista.width
    }
}
