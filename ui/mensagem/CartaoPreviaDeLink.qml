import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// What a web link's page is, as the account's service tells it: picture,
// icon, site, title, description and the address.
Item {
    id: cartao
    property string endereco
    property string rotulo
    readonly property alias modelo: modelo
    objectName: modelo.estado
    implicitWidth: 300
    implicitHeight: (foto.visible ? 128 : 0) + coluna.implicitHeight + 21
    ModeloDaPrevia { id: modelo; endereco: cartao.endereco; rotulo: cartao.rotulo }
    Accessible.role: Accessible.StaticText
    function _juntar(partes) { return partes.filter(t => t.length > 0).join(". ") }
    Accessible.name: _juntar([modelo.linhaDoHost, modelo.titulo, modelo.descricao, cartao.endereco])
    QuadroDeImagem {
        id: foto
        visible: modelo.imagem.length > 0 && estado !== "falhou"
        width: parent.width
        height: 128
        cobrir: true
        fonte: modelo.imagem
    }
    Column {
        id: coluna
        x: 12
        y: (foto.visible ? 128 : 0) + 10
        width: parent.width - 24
        Row {
            width: parent.width
            spacing: 7
            QuadroDeImagem {
                id: icone
                visible: modelo.icone.length > 0 && estado !== "falhou"
                width: 16; height: 16
                fonte: modelo.icone
            }
            Icone {
                visible: !icone.visible
                anchors.verticalCenter: parent.verticalCenter
                nome: "navegador"
                cor: Tema.primaria
                lado: 15
            }
            Text {
                width: parent.width - 16 - 7 - (anel.visible ? 19 : 0)
                text: modelo.linhaDoHost
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                font.bold: true
                color: Tema.sobreSuperficie
                Accessible.ignored: true
            }
            IndicadorDeEspera { id: anel; visible: modelo.estado === "link-previa-carregando"; running: visible; width: 12; height: 12 }
        }
        Item { width: 1; height: titulo.visible ? 7 : 0 }
        Text {
            id: titulo
            visible: modelo.titulo.length > 0
            width: parent.width
            text: modelo.titulo
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            lineHeight: 1.3
            color: Tema.sobreSuperficie
            Accessible.ignored: true
        }
        Item { width: 1; height: descricao.visible ? 4 : 0 }
        Text {
            id: descricao
            visible: modelo.descricao.length > 0
            width: parent.width
            text: modelo.descricao
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: 12
            lineHeight: 1.35
            color: Tema.sobreSuperficieVariante
            Accessible.ignored: true
        }
        Item { width: 1; height: 7 }
        Text {
            width: parent.width
            text: cartao.endereco
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11
            lineHeight: 1.3
            color: Tema.primaria
            Accessible.ignored: true
        }
    }
}
