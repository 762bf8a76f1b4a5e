import QtQuick
import Vexora.Comum
import Vexora.Zade

// The green and red change count, such as +12 -3.
Row {
    id: chip
    property string texto: ""
    property bool emChip: false
    readonly property var _partes: RegrasDosCartoes.diferenca(texto)
    readonly property color verde: Tema.escuro ? "#6FCF97" : "#1E7B45"
    readonly property color vermelho: Tema.escuro ? "#EB8686" : "#B3261E"
    spacing: _partes.mais !== "" && _partes.menos !== "" ? 4 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: (_partes.mais + " " + _partes.menos).trim()
    Repeater {
        model: [{ t: chip._partes.mais, c: chip.verde }, { t: chip._partes.menos, c: chip.vermelho }]
        delegate: Rectangle {
            id: parte
            required property var modelData
            visible: modelData.t !== ""
            width: visible ? rotulo.implicitWidth + (chip.emChip ? 10 : 0) : 0
            height: rotulo.implicitHeight + (chip.emChip ? 2 : 0)
            radius: 5
            color: chip.emChip ? Qt.rgba(modelData.c.r, modelData.c.g, modelData.c.b, 0.14) : "transparent"
            Text {
                id: rotulo
                anchors.centerIn: parent
                text: parte.modelData.t
                textFormat: Text.PlainText
                color: parte.modelData.c
                font.family: Tema.familia
                font.bold: true
                font.pixelSize: Tema.tamanho(chip.emChip ? 12.5 : 11)
            }
        }
    }
}
