import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// A scrolling list of the record's items (`_rolagem`).
ListView {
    id: lista
    property var itens: []
    signal acao(string id)
    clip: true
    spacing: 12
    topMargin: 12
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: BarraDeRolagem {}
    model: itens
    delegate: ItemDaFicha {
        required property var modelData
        x: 16
        width: lista.width - 32 // qmllint disable unqualified
        dados: modelData
        onAcao: (id) => lista.acao(id)
    }
}
