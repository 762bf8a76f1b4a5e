import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The state card a surface shows instead of, or above, its content: a
// title, an optional detail, a tone with its colour and mark, an optional
// spinner and one action.
Rectangle {
    id: cartao
    objectName: "estado-da-superficie"
    property string titulo: ""
    property string detalhe: ""
    property string tom: "neutro"          // neutro, informativo, atencao, erro
    property string icone: ""
    property string rotuloDaAcao: ""
    property bool ocupado: false
    property bool compacto: false
    signal acao()

    readonly property color corDoTom: tom === "informativo" ? Tema.primaria
                                    : tom === "atencao" ? "#D97706"
                                    : tom === "erro" ? Tema.erro
                                    : Tema.sobreSuperficieVariante
    readonly property string marca: icone !== "" ? icone
                                  : tom === "informativo" ? "info" : tom === "atencao" || tom === "erro" ? "aviso" : "info"
    readonly property bool temBotao: rotuloDaAcao !== ""
    readonly property bool emLinha: width >= 430
    readonly property real folga: compacto ? 10 : 13

    implicitHeight: conteudo.implicitHeight + 2 * folga
    radius: compacto ? 12 : 14
    color: Qt.tint(Tema.superficie, Qt.rgba(corDoTom.r, corDoTom.g, corDoTom.b, 0.075))
    border.width: 1
    border.color: Qt.rgba(corDoTom.r, corDoTom.g, corDoTom.b, 0.22)

    Accessible.role: Accessible.Grouping
    Accessible.name: titulo + ". " + detalhe.trim()

    Column {
        id: conteudo
        x: cartao.folga
        y: cartao.folga
        width: cartao.width - 2 * cartao.folga
        spacing: 6
        Row {
            width: parent.width
            spacing: cartao.compacto ? 9 : 11
            Item {
                width: cartao.compacto ? 18 : 21
                height: width
                IndicadorDeEspera {
                    anchors.fill: parent
                    visible: cartao.ocupado
                    running: visible
                    cor: cartao.corDoTom
                }
                Icone {
                    anchors.centerIn: parent
                    visible: !cartao.ocupado
                    nome: cartao.marca
                    cor: cartao.corDoTom
                    lado: cartao.compacto ? 18 : 21
                }
            }
            Column {
                width: parent.width - x - (cartao.emLinha && cartao.temBotao ? botaoNaLinha.width + 8 : 0)
                spacing: 3
                Label {
                    objectName: "estado-da-superficie-titulo"
                    width: parent.width
                    text: cartao.titulo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(cartao.compacto ? 12 : 13.5)
                    font.weight: Font.Bold
                }
                Label {
                    width: parent.width
                    visible: cartao.detalhe.trim() !== ""
                    text: cartao.detalhe
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: 1.38
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(cartao.compacto ? 10.8 : 12)
                }
            }
            Botao {
                id: botaoNaLinha
                objectName: "estado-da-superficie-acao"
                visible: cartao.temBotao && cartao.emLinha
                flat: true
                text: cartao.rotuloDaAcao
                palette.buttonText: cartao.corDoTom
                onClicked: cartao.acao()
            }
        }
        Botao {
            objectName: "estado-da-superficie-acao-abaixo"
            anchors.right: parent.right
            visible: cartao.temBotao && !cartao.emLinha
            flat: true
            text: cartao.rotuloDaAcao
            palette.buttonText: cartao.corDoTom
            onClicked: cartao.acao()
        }
    }
}
