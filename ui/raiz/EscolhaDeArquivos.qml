import QtQuick
import QtQuick.Dialogs
import Vexora.Comum
import Vexora.Raiz

// The files picker of the composer's attachments.
FileDialog {
    objectName: "escolhaDeArquivos"
    fileMode: FileDialog.OpenFiles
    nameFilters: [Idioma.t("Arquivos") + " (*)"]
    onAccepted: ControleDaTela.responderArquivos(selectedFiles)
    onRejected: ControleDaTela.responderArquivos([])
}
