import QtQuick
import Vexora

// The chat page's place in the root view; the page itself comes with the
// conversation screens.
Rectangle {
    objectName: "ZadePage"
    property bool flutuante: vexora.flutuante
    color: Tema.fundo
    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: vexora.t("Nova conversa")
            color: Tema.sobreSuperficie
            font { family: Tema.familia; pixelSize: Tema.tamanho(22); weight: Font.Bold }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: vexora.t("Como posso ajudar hoje?")
            color: Tema.sobreSuperficieVariante
            font { family: Tema.familia; pixelSize: Tema.tamanho(14) }
        }
    }
}
