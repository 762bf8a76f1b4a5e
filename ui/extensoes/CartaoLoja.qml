import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One catalogue item (`_CartaoLoja`): a tap or the information button opens
// its sheet; the action installs, connects or opens the form; without one it
// says why.
LinhaVexora {
    id: cartao
    readonly property string chave: dados ? (dados.chave ?? "") : ""
    readonly property string slug: dados ? (dados.slug ?? "") : ""
    readonly property string titulo: dados ? (dados.titulo ?? "") : ""
    readonly property string subtitulo: dados ? (dados.subtitulo ?? "") : ""
    readonly property bool local: dados ? dados.local === true : false
    readonly property string acao: dados ? (dados.acao ?? "") : ""
    readonly property string rotuloDaAcao: dados ? (dados.rotuloDaAcao ?? "") : ""
    readonly property string dicaSemAcao: dados ? (dados.dicaSemAcao ?? "") : ""
    property var dados: null
    signal ficha(string slug)
    signal acionado(string slug, string acao)
    objectName: chave
    height: 58
    focusPolicy: Qt.StrongFocus
    Accessible.name: titulo + ", " + subtitulo
    Accessible.onPressAction: cartao.clicked()
    onClicked: ficha(slug)
    Keys.onReturnPressed: cartao.clicked()
    Keys.onEnterPressed: cartao.clicked()
    background: Rectangle {
        color: cartao.down ? Tema.foco : (cartao.hovered || cartao.visualFocus) ? Tema.pairar : "transparent"
        border.width: cartao.visualFocus ? 2 : 0
        border.color: Tema.primaria
        radius: 8
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }
    contentItem: Item {}
    // Drawn beside the content item: ids inside a deferred content item
    // would not be seen.
    Item {
        anchors { fill: parent; leftMargin: cartao.leftPadding; rightMargin: cartao.rightPadding }
        Rectangle {
            id: ladrilho
            width: 34; height: 34; radius: 8
            anchors.verticalCenter: parent.verticalCenter
            color: Tema.superficieAlta
            Icone {
                anchors.centerIn: parent
                nome: cartao.local ? "terminal" : "nuvem"
                cor: Tema.primaria
                lado: 18
                Accessible.ignored: true
            }
        }
        Column {
            anchors { left: ladrilho.right; leftMargin: 12; right: botoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Label {
                width: parent.width
                text: cartao.titulo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.bold: true
                color: Tema.sobreSuperficie
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                text: cartao.subtitulo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                color: Tema.sobreSuperficieVariante
                Accessible.ignored: true
            }
        }
        Row {
            id: botoes
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 2
            BotaoDeFerramenta {
                objectName: "mcp-loja-info-" + cartao.slug
                icone: "info"
                dica: Idioma.t("O que isto faz")
                Accessible.name: Idioma.t("O que isto faz") + ": " + cartao.titulo
                onClicked: cartao.ficha(cartao.slug)
            }
            Icone {
                objectName: "mcp-loja-sem-acao-" + cartao.slug
                visible: cartao.acao === ""
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                nome: cartao.dicaSemAcao === Idioma.t("Em breve") ? "relogio" : "info"
                cor: Tema.sobreSuperficieVariante
                lado: 18
                Accessible.role: Accessible.StaticText
                Accessible.name: cartao.dicaSemAcao
                HoverHandler { id: sobre }
                ToolTip.visible: sobre.hovered
                ToolTip.text: cartao.dicaSemAcao
            }
            BotaoDeFerramenta {
                objectName: "mcp-loja-acao-" + cartao.slug
                visible: cartao.acao !== ""
                icone: cartao.acao === "formulario" ? "ajustes" : "somar"
                font.pixelSize: Tema.tamanho(16)
                dica: cartao.rotuloDaAcao
                Accessible.name: cartao.rotuloDaAcao + " " + cartao.titulo
                onClicked: cartao.acionado(cartao.slug, cartao.acao)
            }
        }
    }
}
