import QtQuick
import Vexora

// The welcome screen's place in the root view; its provider picker comes
// with the account screens.
Rectangle {
    objectName: "OnboardingPage"
    color: Tema.fundo
    Column {
        anchors.centerIn: parent
        spacing: 14
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/vexora/assets/icone.png"; width: 72; height: 72; sourceSize: Qt.size(144, 144)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: vexora.t("Boas-vindas ao Zade Vexora IA")
            color: Tema.sobreSuperficie
            font { family: Tema.familia; pixelSize: Tema.tamanho(24); weight: Font.Bold }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: vexora.t("Seu espaço de conversa, código e ferramentas de IA.")
            color: Tema.sobreSuperficieVariante
            font { family: Tema.familia; pixelSize: Tema.tamanho(14) }
        }
    }
}
