import QtQuick
import QtQuick.Dialogs
import Vexora.Mensagem

// The save dialog of every copy a message view saves: the suggested name, no
// type filter.
FileDialog {
    objectName: "dialogoDeSalvar"
    fileMode: FileDialog.SaveFile
    onAccepted: ServicosDaMensagem.responderOndeSalvar(selectedFile)
    onRejected: ServicosDaMensagem.responderOndeSalvar("")
}
