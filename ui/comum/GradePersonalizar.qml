import QtQuick
import Vexora.Comum

// Personalisation cards in one column, or two by two from 640 wide: the
// cells of a row share the width, 18 apart, aligned at the top; an odd last
// card leaves its right cell empty. `cartao` builds the card of one entry
// of `modelo`, reading it as `dados` on its parent (a `CargaDoCartao`).
Column {
    id: grade
    property var modelo: []
    property Component cartao: null
    readonly property int colunas: PecasPersonalizar.colunas(width)
    readonly property real larguraDaCelula: colunas === 2 ? (width - 18) / 2 : width
    spacing: 4
    Repeater {
        model: Math.ceil(grade.modelo.length / grade.colunas)
        Row {
            id: fileira
            required property int index
            spacing: 18
            Repeater {
                model: grade.colunas
                CargaDoCartao {
                    required property int index
                    readonly property int posicao: fileira.index * grade.colunas + index
                    width: grade.larguraDaCelula
                    dados: posicao < grade.modelo.length ? grade.modelo[posicao] : null
                    active: dados !== null
                    sourceComponent: grade.cartao
                }
            }
        }
    }
}
