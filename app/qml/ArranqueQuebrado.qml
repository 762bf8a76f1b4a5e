import QtQuick
import QtQuick.Controls
import Vexora

// What shows when start-up failed before the root view could draw.
Rectangle {
    objectName: "ArranqueQuebrado"
    color: Tema.fundoQuebrado

    Column {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 10
        Text {
            text: vexora.t("O app não conseguiu abrir")
            color: "white"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            font.family: Tema.familia
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: vexora.t("Falhou no arranque, antes de desenhar. O erro está aqui embaixo — mande um print que eu conserto.")
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 12.5
            font.family: Tema.familia
        }
        ScrollView {
            width: parent.width
            height: parent.height - y
            TextEdit {
                objectName: "erroDoArranque"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: Tema.vermelhoClaro
                font.family: Tema.mono
                font.pixelSize: 12
                text: vexora.erro + "\n\n" + vexora.pilha
            }
        }
    }
}
