import QtQuick
import QtQuick.Controls
import Vexora.Comum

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
            source: "qrc:/vexora/assets/icone.png"
            width: 72
            height: 72
            sourceSize.width: 144
            sourceSize.height: 144
            Accessible.ignored: true
        }
        Label {
            objectName: "tituloDasBoasVindas"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Idioma.t("Boas-vindas ao Zade Vexora IA")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(24)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Idioma.t("Seu espaço de conversa, código e ferramentas de IA.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(14)
        }
    }
}
