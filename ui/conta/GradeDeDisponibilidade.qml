import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// The plan's availability: one line per item in an outlined frame.
Rectangle {
    id: grade
    // [{icone, valor, rotulo}]
    property var itens: []
    readonly property var icones: ({ "plano": "estrela", "carteira": "ingresso", "api": "codigo" })
    Layout.fillWidth: true
    implicitHeight: colunaDaGrade.implicitHeight
    radius: 12
    color: "transparent"
    border.color: Tema.contornoVariante
    Column {
        id: colunaDaGrade
        width: parent.width
        Repeater {
            model: grade.itens
            delegate: Item {
                id: linhaDaGrade
                required property var modelData
                required property int index
                width: colunaDaGrade.width
                height: 44
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.rotulo + ": " + modelData.valor
                Rectangle { visible: linhaDaGrade.index > 0; width: parent.width; height: 1; color: Tema.contornoVariante }
                RowLayout {
                    anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
                    spacing: 10
                    Icone { nome: grade.icones[linhaDaGrade.modelData.icone] || ""; cor: Tema.primaria; lado: 18 }
                    Label {
                        text: linhaDaGrade.modelData.rotulo
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        font.weight: Font.DemiBold
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: linhaDaGrade.modelData.valor
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                    }
                }
            }
        }
    }
}
