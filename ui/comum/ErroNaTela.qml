import QtQuick
import Vexora.Comum

// Stands in for any part of a screen that failed to build, with the text of
// the failure, selectable so that it can be copied.
Rectangle {
    id: tela
    objectName: "ErroNaTela"
    property string erro: Idioma.t("Esta parte da tela não conseguiu abrir.")
    color: Tema.fundoQuebrado
    AreaDeRolagem {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 720)
        height: Math.min(parent.height - 32, contentHeight)
        TextEdit {
            id: textoDoErro
            objectName: "erroNaTela"
            width: Math.min(tela.width - 32, 720)
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Tema.vermelhoClaro
            font.family: Tema.mono
            font.pixelSize: Tema.tamanho(12.5)
            text: tela.erro
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The error is what the person came to read and copy: it has the focus.
    Component.onCompleted: textoDoErro.forceActiveFocus()
}
