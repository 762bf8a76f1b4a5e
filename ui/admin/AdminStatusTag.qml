import QtQuick
import Vexora.Comum
import Vexora.Admin

// A compact pill: an optional icon (a name of the set, or a short mark
// drawn as text) and the text, in the tone's colour.
Rectangle {
    id: tag
    property string texto: ""
    property string tom: "neutral"
    property string icone: ""
    readonly property color _cor: AdminTone.adminToneColor(tag.tom)
    implicitWidth: linha.implicitWidth + 16
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(_cor.r, _cor.g, _cor.b, 0.10)
    border.color: Qt.rgba(_cor.r, _cor.g, _cor.b, 0.18)
    Accessible.role: Accessible.StaticText
    Accessible.name: tag.texto
    Row {
        id: linha
        anchors.centerIn: parent
        spacing: 4
        MarcaAdmin {
            visible: tag.icone !== ""
            icone: tag.icone
            cor: tag._cor
            lado: Math.round(Tema.tamanho(12))
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: tag.texto
            textFormat: Text.PlainText
            color: tag._cor
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            font.weight: Font.Bold
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
}
