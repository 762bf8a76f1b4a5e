import QtQuick
import Vexora.Admin

// Metric tiles in 5, 4, 3 or 1 columns by the width (at most `maximo`), 8
// apart; a last row with fewer tiles is not stretched. Each metric is
// {icone, valor, rotulo, legenda, tom, tocavel}; a tap on a tappable one
// answers `tocada(indice)`.
Item {
    id: grade
    property var metricas: []
    property int maximo: 4
    property string prefixo: "metrica"
    signal tocada(int indice)
    readonly property int colunas: AdminUi.colunasDaGrade(width, maximo)
    readonly property real larguraDoTile: (width - (colunas - 1) * 8) / colunas
    implicitHeight: fluxo.implicitHeight
    Flow {
        id: fluxo
        width: grade.width
        spacing: 8
        Repeater {
            model: grade.metricas
            delegate: AdminMetricTile {
                required property var modelData
                required property int index
                objectName: grade.prefixo + "-" + index // qmllint disable unqualified
                width: grade.larguraDoTile // qmllint disable unqualified
                metrica: modelData
                onClicked: grade.tocada(index) // qmllint disable unqualified
            }
        }
    }
}
