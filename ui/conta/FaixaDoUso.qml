import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A tinted band with an icon and a text that wraps.
Rectangle {
    id: faixa
    property string icone: "info"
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
        Icone { nome: faixa.icone; cor: faixa.cor; lado: 18 }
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
