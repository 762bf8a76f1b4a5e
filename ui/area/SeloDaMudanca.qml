import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One letter for a changed file, in its kind's colour.
Rectangle {
    id: selo
    property string letra
    readonly property color cor: letra === "A" ? "#1F9D55" : letra === "M" ? "#D97706" : Tema.erro
    width: 18
    height: 16
    radius: 4
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.11)
    Label {
        anchors.centerIn: parent
        text: selo.letra
        color: selo.cor
        font.family: Tema.mono
        font.pixelSize: 10
        font.bold: true
        Accessible.ignored: true
    }
}
