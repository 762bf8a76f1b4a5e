import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A row of a record tab: a conversation (`_ConversaSlim`), an event
// (`_EventoHistoricoSlim`) or an invoice (`_FaturaSlim`). Texts from the
// service are plain text.
Item {
    id: linha
    property string tipo: "conversas"
    property var dados: ({})
    property bool ultima: false
    property var corDe: function(nome) { return nome }
    signal comprovante()
    readonly property bool estreita: width < 430
    readonly property color _tom: corDe(dados.cor || "primary")
    implicitHeight: corpo.implicitHeight + 16 + (ultima ? 0 : 1)
    Accessible.role: Accessible.ListItem
    Accessible.name: (dados.titulo || "") + (tipo === "historico" ? ", " + (dados.data || "") : ", " + (dados.subtitulo || ""))
    Accessible.description: tipo === "faturas" ? (dados.valor || "") + ", " + (dados.status || "")
                          : tipo === "historico" ? [dados.categoria || "", dados.estado || "", dados.detalhe || ""].join(", ") : ""

    Row {
        id: corpo
        y: 8
        width: parent.width
        spacing: 10
        Rectangle {
            width: 36
            height: 36
            radius: 11
            color: linha.tipo === "historico" ? Qt.rgba(linha._tom.r, linha._tom.g, linha._tom.b, 0.11) : "transparent"
            Icone {
                anchors.centerIn: parent
                nome: linha.tipo === "conversas" ? (linha.dados.arquivada ? "arquivo" : "balao")
                    : linha.tipo === "historico" ? (linha.dados.icone || "")
                    : (linha.dados.pix ? "raio" : "cartao")
                cor: linha.tipo === "conversas" ? Tema.sobreSuperficieVariante : linha._tom
                lado: 20
            }
        }
        Column {
            width: corpo.width - 46 - (fim.visible ? fim.width + 10 : 0)
            spacing: 4
            Item {
                width: parent.width
                implicitHeight: linha.tipo === "historico" && linha.estreita ? titulo.implicitHeight + data.implicitHeight + 2
                                                                               : Math.max(titulo.implicitHeight, data.visible ? data.implicitHeight : 0)
                Label {
                    id: titulo
                    width: data.visible && !linha.estreita ? parent.width - data.width - 12 : parent.width
                    text: linha.dados.titulo || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Label {
                    id: data
                    visible: linha.tipo === "historico"
                    x: linha.estreita ? 0 : parent.width - width
                    y: linha.estreita ? titulo.implicitHeight + 2 : 0
                    text: linha.dados.data || ""
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
            Label {
                visible: linha.tipo !== "historico"
                width: parent.width
                text: linha.dados.subtitulo || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
            Label {
                visible: linha.tipo === "historico" && (linha.dados.detalhe || "") !== ""
                width: parent.width
                text: linha.dados.detalhe || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: linha.estreita ? 4 : 2
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.ignored: true
            }
            Flow {
                visible: linha.tipo === "historico"
                width: parent.width
                spacing: 6
                Repeater {
                    model: linha.tipo === "historico"
                           ? [{ texto: linha.dados.categoria || "", cor: linha._tom }].concat(
                                 (linha.dados.estado || "") !== "" ? [{ texto: linha.dados.estado, cor: linha.corDe(linha.dados.corEstado || "muted") }] : [])
                           : []
                    delegate: Rectangle {
                        id: rotuloH
                        required property var modelData
                        radius: height / 2
                        color: Qt.rgba(modelData.cor.r, modelData.cor.g, modelData.cor.b, 0.1)
                        width: rt.implicitWidth + 14
                        height: rt.implicitHeight + 4
                        Label {
                            id: rt
                            anchors.centerIn: parent
                            text: rotuloH.modelData.texto
                            textFormat: Text.PlainText
                            color: rotuloH.modelData.cor
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(10)
                            Accessible.ignored: true
                        }
                    }
                }
                Label {
                    visible: (linha.dados.ator || "") !== ""
                    text: linha.dados.ator || ""
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10)
                    Accessible.ignored: true
                }
            }
        }
        Row {
            id: fim
            visible: linha.tipo !== "historico" && (linha.tipo === "faturas" || linha.dados.fixada === true)
            spacing: 6
            Icone {
                visible: linha.tipo === "conversas"
                nome: "fixar"
                cor: Tema.primaria
                lado: 16
            }
            Column {
                visible: linha.tipo === "faturas"
                Label {
                    anchors.right: parent.right
                    text: linha.dados.valor || ""
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
                Label {
                    anchors.right: parent.right
                    text: linha.dados.status || ""
                    color: linha._tom
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
            BotaoDeFerramenta {
                objectName: "admin-fatura-comprovante"
                visible: linha.tipo === "faturas" && linha.dados.comprovante === true
                icone: "recibo"
                dica: Idioma.t("Ver comprovante e recibo")
                Accessible.name: dica
                onClicked: linha.comprovante()
            }
        }
    }
    Rectangle {
        visible: !linha.ultima
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Tema.contornoVariante
    }
}
