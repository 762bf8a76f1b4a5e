import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A value over its label in a tinted panel.
Rectangle {
    id: caixa
    property string valor: ""
    property string rotulo: ""
    property color corDoValor: Tema.sobreSuperficie
    property color fundo: Tema.superficieAlta
    property bool centrado: false
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: colunaDaCaixa.implicitHeight + 24
    radius: 12
    color: fundo
    Accessible.role: Accessible.StaticText
    Accessible.name: valor + " " + rotulo
    Column {
        id: colunaDaCaixa
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
        spacing: 2
        Label {
            width: parent.width
            horizontalAlignment: caixa.centrado ? Text.AlignHCenter : Text.AlignLeft
            text: caixa.valor
            elide: Text.ElideRight
            color: caixa.corDoValor
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(22)
            font.weight: Font.Bold
        }
        Label {
            width: parent.width
            horizontalAlignment: caixa.centrado ? Text.AlignHCenter : Text.AlignLeft
            text: caixa.rotulo
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
    }
}
