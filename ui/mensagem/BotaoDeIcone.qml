import QtQuick
import Vexora.Comum
import QtQuick.Controls

// A compact icon button with its label as tooltip and accessible name.
ToolButton {
    id: botao
    property string glifo
    property string rotulo
    property bool destacado: false
    property color cor: destacado ? Tema.primaria : Tema.sobreSuperficieVariante
    implicitWidth: 28
    implicitHeight: 28
    padding: 2
    contentItem: Text {
        text: botao.glifo
        color: botao.cor
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    // Only on hover and press, as the other tool buttons.
    background: Rectangle {
        implicitWidth: 28
        implicitHeight: 28
        radius: 6
        color: botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent"
    }
    ToolTip.visible: hovered && rotulo.length > 0
    ToolTip.text: rotulo
    ToolTip.delay: 500
    Accessible.name: rotulo
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
}
