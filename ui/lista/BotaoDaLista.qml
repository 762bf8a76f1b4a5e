import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A 32 px icon button of the list's header, named by its tooltip.
BotaoDeFerramenta {
    id: botao
    property string rotulo
    property bool destacado: false
    implicitWidth: 32
    implicitHeight: 32
    padding: 0
    focusPolicy: Qt.StrongFocus
    palette.buttonText: botao.destacado ? Tema.primaria : Tema.sobreSuperficieVariante
    background: Rectangle {
        radius: 8
        color: botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent"
        border.width: botao.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
    ToolTip.visible: hovered && rotulo !== ""
    ToolTip.text: rotulo
    ToolTip.delay: 500
    Accessible.name: rotulo
    Accessible.role: Accessible.Button
}
