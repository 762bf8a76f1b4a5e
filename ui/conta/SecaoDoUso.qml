import QtQuick
import QtQuick.Layouts
import Vexora.Comum

// A section heading of an account screen.
Text {
    Layout.fillWidth: true
    Layout.topMargin: 10
    color: Tema.sobreSuperficieVariante
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(11)
    font.weight: Font.Bold
    font.letterSpacing: 0.6
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
