import QtQuick
import QtQuick.Controls
import Vexora

// Stands in for any part of a screen that failed to build.
Rectangle {
    objectName: "ErroNaTela"
    property string erro: vexora.t("Esta parte da tela não conseguiu abrir.")
    color: Tema.fundoQuebrado
    ScrollView {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 720)
        height: Math.min(parent.height - 32, implicitHeight)
        TextEdit {
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Tema.vermelhoClaro
            font.family: Tema.mono
            font.pixelSize: 12.5
            text: erro
        }
    }
}
