import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The product word and the conversation's visual mode on a coloured span.
Row {
    id: rotulo
    property string modo: "zadeAgent"     // qbSuporte, zadeAgent, vibeCoding
    property real tamanho: 17
    readonly property string palavra: modo === "vibeCoding" ? "Code" : modo === "qbSuporte" ? "QB" : "Zade"
    readonly property color cor: modo === "vibeCoding" ? "#BFDBFE" : modo === "qbSuporte" ? "#DCFCE7" : "#FDE68A"
    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: "Vexora " + palavra

    Label {
        text: "Vexora "
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(rotulo.tamanho)
        font.weight: Font.Bold
        Accessible.ignored: true
    }
    Rectangle {
        width: span.implicitWidth
        height: span.implicitHeight
        radius: 5
        color: Tema.escuro ? Qt.rgba(rotulo.cor.r, rotulo.cor.g, rotulo.cor.b, 0.28) : rotulo.cor
        Label {
            id: span
            objectName: "rotulo-vexora-palavra"
            text: " " + rotulo.palavra + " "
            color: Tema.escuro ? rotulo.cor : "#1F2937"
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(rotulo.tamanho)
            font.weight: Font.Bold
            Accessible.ignored: true
        }
    }
}
