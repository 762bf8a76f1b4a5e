import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// What shows when start-up failed before the root view could draw.
Rectangle {
    id: tela
    objectName: "ArranqueQuebrado"
    color: Tema.fundoQuebrado

    Column {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 10
        Text {
            objectName: "tituloDoArranqueQuebrado"
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("O app não conseguiu abrir")
            color: "white"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            font.family: Tema.familia
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            objectName: "explicacaoDoArranqueQuebrado"
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("Falhou no arranque, antes de desenhar. O erro está aqui embaixo — mande um print que eu conserto.")
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: Tema.tamanho(12.5)
            font.family: Tema.familia
        }
        AreaDeRolagem {
            width: parent.width
            height: parent.height - y
            TextEdit {
                id: textoDoErro
            objectName: "erroDoArranque"
                width: tela.width - 56
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: Tema.vermelhoClaro
                font.family: Tema.mono
                font.pixelSize: 12
                text: ControleDaTela.erro + "\n\n" + ControleDaTela.pilha
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // The error is what the person came to read and copy: it has the focus.
    Component.onCompleted: textoDoErro.forceActiveFocus()
}
