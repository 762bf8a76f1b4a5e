import QtQuick
import QtQuick.Dialogs
import Vexora.Comum
import Vexora.Raiz

// The folder picker the root opens when a screen asks for a folder.
FolderDialog {
    objectName: "escolhaDePasta"
    acceptLabel: Idioma.t("Escolher pasta")
    rejectLabel: Idioma.t("Cancelar")
    onAccepted: ControleDaTela.responderPasta(selectedFolder)
    onRejected: ControleDaTela.responderPasta("")
}
