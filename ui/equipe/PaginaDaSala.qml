import QtQuick
import Vexora.Equipe

// A team room as the layout's page "sala-" + its id: another room's key
// starts a fresh screen.
Item {
    id: pagina
    objectName: "PaginaDaSala"
    property string chave: ""
    readonly property string _sala: chave.startsWith("sala-") ? chave.substring(5) : ""
    Repeater {
        model: pagina._sala !== "" ? [pagina._sala] : []
        delegate: SalaPage {
            required property string modelData
            objectName: "sala-" + modelData
            anchors.fill: parent
            idDaSala: modelData
        }
    }
}
