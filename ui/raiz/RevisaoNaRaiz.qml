import QtQuick
import Vexora.Revisao

// The code review of a turn as the root shows it: open while a review is.
RevisaoDeCodigoDialog {
    objectName: "dialogoDaRevisao"
    revisao: Revisoes.atual
    onRevisaoChanged: revisao ? open() : close()
    Component.onCompleted: if (revisao) open()
}
