import QtQuick
import Vexora.Comum

// Equal cells in rows of Tela.colunas cells, 12 px apart; the cells of a row
// take the height of the tallest; one column, 12 px apart, on a narrow
// window. The cells are the children; hidden ones take no place.
//
// The count follows the window, not the row's own width: a row inside a
// centred, capped column is never as wide as the breakpoints, and would
// stack even on a wide window. Outside a window it follows its own width.
Item {
    id: fileira
    property real larguraDaJanela: Window.width > 0 ? Window.width : width
    readonly property int n: Tela.colunas(larguraDaJanela)
    property real alturaDasFileiras: 0
    implicitHeight: alturaDasFileiras

    function dispor() {
        // A cell's signal may still arrive while the row is being destroyed.
        if (!fileira) return
        const cs = []
        for (let i = 0; i < fileira.children.length; ++i)
            if (fileira.children[i].visible) cs.push(fileira.children[i])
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
    // A cell that grows (a help line, a wrapped label) or hides moves the
    // cells below it.
    property var _vigiadas: []
    function vigiar() {
        if (!fileira) return
        for (let i = 0; i < fileira.children.length; ++i) {
            const c = fileira.children[i]
            if (_vigiadas.indexOf(c) >= 0) continue
            _vigiadas.push(c)
            c.implicitHeightChanged.connect(fileira.dispor)
            c.visibleChanged.connect(fileira.dispor)
        }
    }
    onWidthChanged: dispor()
    onNChanged: dispor()
    onChildrenChanged: { vigiar(); dispor() }
    Component.onCompleted: { vigiar(); dispor() }
}
