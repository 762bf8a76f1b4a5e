import QtQuick
import Vexora.Comum

// Equal cells in rows of Tela.colunas cells, 12 px apart; the cells of a row
// take the height of the tallest; one column, 12 px apart, on a narrow
// window. The cells are the children.
Item {
    id: fileira
    readonly property int n: Tela.colunas(width)
    property real alturaDasFileiras: 0
    implicitHeight: alturaDasFileiras

    function dispor() {
        const cs = fileira.children
        const n = Math.max(1, fileira.n)
        const celula = n > 1 ? (fileira.width - 12 * (n - 1)) / n : fileira.width
        let y = 0
        for (let i = 0; i < cs.length; i += n) {
            let alta = 0
            for (let j = i; j < Math.min(i + n, cs.length); ++j) alta = Math.max(alta, cs[j].implicitHeight)
            for (let j = i; j < Math.min(i + n, cs.length); ++j) {
                cs[j].x = (j - i) * (celula + 12)
                cs[j].y = y
                cs[j].width = celula
                cs[j].height = alta
            }
            y += alta + 12
        }
        fileira.alturaDasFileiras = Math.max(0, y - 12)
    }
    onWidthChanged: dispor()
    onChildrenChanged: dispor()
    Component.onCompleted: dispor()
}
