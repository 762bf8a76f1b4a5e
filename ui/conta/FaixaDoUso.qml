import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A tinted band with an icon and a text that wraps.
Rectangle {
    id: faixa
    property string icone: Icones.de("info")
    property color cor: Tema.primaria
    property string texto: ""
    Layout.fillWidth: true
    implicitHeight: linhaDaFaixa.implicitHeight + 20
    radius: 10
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: texto
    RowLayout {
        id: linhaDaFaixa
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 10
        Label { text: faixa.icone; color: faixa.cor; font.pixelSize: Tema.tamanho(16); Accessible.ignored: true }
        Label {
            Layout.fillWidth: true
            text: faixa.texto
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.ignored: true
        }
    }
}
