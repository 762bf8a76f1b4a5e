import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The scroll bars of a block's Flickable, made the first time its content
// overflows: most code and tables fit in their box, and two bars each were
// a good part of what a streamed block built.
QtObject {
    id: barras
    property Flickable alvo
    // Whether the content overflows, from the block's own measures: the
    // view's are not settled while it is being built.
    property bool vertical: false
    property bool horizontal: false
    onAlvoChanged: montar()
    onVerticalChanged: montar()
    onHorizontalChanged: montar()
    Component.onCompleted: montar()

    function montar() {
        if (!alvo) return
        for (const lado of ["vertical", "horizontal"]) {
            if (!barras[lado] || alvo.ScrollBar[lado]) continue
            const b = barra.createObject(alvo)
            b.policy = Qt.binding(() => barras[lado] ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff)
            alvo.ScrollBar[lado] = b
        }
    }

    property Component barra: Component { BarraDeRolagem {} }
}
