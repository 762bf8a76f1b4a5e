import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// One model of a ranking: position, mark, name, value, share and detail.
RowLayout {
    id: ranking
    // {posicao, modelo, valor, detalhe, fatia}
    property var dados: ({ "posicao": 0, "modelo": "", "valor": "", "detalhe": "", "fatia": 0 })
    Layout.fillWidth: true
    spacing: 10
    Accessible.role: Accessible.ListItem
    Accessible.name: dados.posicao + ". " + dados.modelo + ": " + dados.valor
    Label {
        Layout.preferredWidth: 20
        text: ranking.dados.posicao
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11)
        font.weight: Font.Bold
    }
    MarcaDoModelo { modelo: ranking.dados.modelo; tamanho: 34 }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: ranking.dados.modelo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.DemiBold
            }
            Label {
                text: ranking.dados.valor
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 5
            radius: 2.5
            color: Tema.superficieAlta
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, ranking.dados.fatia))
                height: parent.height
                radius: 2.5
                color: Tema.primaria
            }
        }
        Label {
            Layout.fillWidth: true
            text: ranking.dados.detalhe
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
        }
    }
}
