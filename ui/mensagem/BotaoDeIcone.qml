import QtQuick
import Vexora.Comum
import QtQuick.Controls

// A compact icon button with its label as tooltip and accessible name: an
// icon of the program's set (icone), or a short text sign (glifo).
BotaoDeFerramenta {
    id: botao
    property string glifo
    property string rotulo
    property bool destacado: false
    property color cor: destacado ? Tema.primaria : Tema.sobreSuperficieVariante
    implicitWidth: 28
    implicitHeight: 28
    padding: 2
    ladoDoIcone: 16
    corDoIcone: cor
    contentItem: Item {
        implicitWidth: 16
        implicitHeight: 16
        Icone {
            visible: botao.icone !== ""
            anchors.centerIn: parent
            nome: botao.icone
            lado: botao.ladoDoIcone
            cor: botao.corDoIcone
            opacity: botao.enabled ? 1 : 0.45
        }
        Text {
            visible: botao.icone === ""
            anchors.centerIn: parent
            text: botao.glifo
            color: botao.cor
            font.pixelSize: 15
            Accessible.ignored: true
        }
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
}
