import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// The chat page's place in the root view; the page itself comes with the
// conversation screens.
Rectangle {
    objectName: "ZadePage"
    property bool flutuante: ControleDaTela.flutuante
    color: Tema.fundo
    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            objectName: "tituloDaConversa"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Idioma.t("Nova conversa")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(22)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Idioma.t("Como posso ajudar hoje?")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(14)
        }
    }
}
