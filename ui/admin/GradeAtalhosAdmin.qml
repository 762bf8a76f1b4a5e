import QtQuick
import Vexora.Admin

// The home's shortcut tiles (private to it): two columns from 920 on, 18
// apart. Each tile is {icone, titulo, descricao, fonte, tituloDaPagina}.
Item {
    id: grade
    property var atalhos: []
    property string prefixo: "atalho"
    signal escolhido(var atalho)
    readonly property int colunas: AdminUi.colunasDosAtalhos(width)
    implicitHeight: fluxo.implicitHeight
    Flow {
        id: fluxo
        width: grade.width
        spacing: 18
        Repeater {
            model: grade.atalhos
            delegate: AtalhoAdmin {
                required property var modelData
                required property int index
                objectName: grade.prefixo + "-" + index // qmllint disable unqualified
                width: (grade.width - (grade.colunas - 1) * 18) / grade.colunas // qmllint disable unqualified
                icone: modelData.icone
                titulo: modelData.titulo
                descricao: modelData.descricao
                onClicked: grade.escolhido(modelData) // qmllint disable unqualified
            }
        }
    }
}
