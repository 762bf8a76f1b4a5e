import QtQuick
import Qt5Compat.GraphicalEffects
import Vexora.Comum

// The blur a Desfoque loads; sized by it.
Item {
    id: quadro
    readonly property Desfoque pedido: parent as Desfoque
    GaussianBlur {
        anchors.fill: parent
        source: quadro.pedido ? quadro.pedido.fonte : null
        radius: quadro.pedido ? quadro.pedido.raio : 0
        samples: quadro.pedido ? quadro.pedido.amostras : 0
        deviation: quadro.pedido ? quadro.pedido.desvio : 0
    }
}
