import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// A row's square icon button: 26 pixels, a 16-pixel icon, its label as the
// tooltip and the name a screen reader reads.
BotaoDeFerramenta {
    id: botao
    property string icone: ""
    property string rotulo: ""
    property color tinta: Tema.sobreSuperficieVariante
    implicitWidth: 26
    implicitHeight: 26
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: rotulo
    ToolTip.visible: hovered
    ToolTip.text: rotulo
    ToolTip.delay: 500
    contentItem: Item {
        Icone {
            anchors.centerIn: parent
            nome: EstiloDasTarefas.icone(botao.icone)
            cor: botao.tinta
            lado: 16
            opacity: botao.enabled ? 1 : 0.45
        }
    }
    background: Rectangle {
        radius: 6
        color: botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent"
    }
}
