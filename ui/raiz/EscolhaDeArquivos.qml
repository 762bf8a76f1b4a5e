import QtQuick
import QtQuick.Dialogs
import Vexora.Comum
import Vexora.Raiz

// The files picker: the composer's attachments (every type, several), or a
// request's own type groups and a single file.
FileDialog {
    objectName: "escolhaDeArquivos"
    property var tipos: []
    property bool umSo: false
    fileMode: umSo ? FileDialog.OpenFile : FileDialog.OpenFiles
    nameFilters: tipos.length > 0 ? tipos : [Idioma.t("Arquivos") + " (*)"]
    onAccepted: ControleDaTela.responderArquivos(selectedFiles)
    onRejected: ControleDaTela.responderArquivos([])
}
