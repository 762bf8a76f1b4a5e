import QtQuick
import QtQuick.Dialogs
import Vexora.Raiz

// The save picker of exports: one file type, the suggested name.
FileDialog {
    objectName: "escolhaDeOndeSalvar"
    fileMode: FileDialog.SaveFile
    onAccepted: ControleDaTela.responderOndeSalvar(selectedFile)
    onRejected: ControleDaTela.responderOndeSalvar("")
}
