import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The pill of the conversation's long task above the composer: its state
// and elapsed time; a tap opens the tasks panel on that task.
Item {
    id: barra
    property string conversaId: ""
    // A side panel opens its own tasks panel: the tap asks it to.
    property bool tarefasProprias: false
    signal abrirTarefas()
    ModeloDoObjetivo { id: modelo; conversaId: barra.conversaId }
    readonly property color destaque: modelo.pausada ? "#B45309" : Tema.primaria
    visible: modelo.visivel
    implicitHeight: visible ? pilula.height : 0

    AbstractButton {
        id: pilula
        objectName: "objetivo-da-conversa"
        x: 12
        height: 26
        width: fila.implicitWidth + 20
        hoverEnabled: true
        onClicked: {
            modelo.abrir(!barra.tarefasProprias)
            if (barra.tarefasProprias) barra.abrirTarefas()
        }
        ToolTip.visible: hovered
        ToolTip.text: modelo.dica
        Accessible.role: Accessible.Button
        Accessible.name: modelo.rotulo + ", " + modelo.tempo
        Accessible.description: modelo.dica
        Accessible.onPressAction: clicked()
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(barra.destaque.r, barra.destaque.g, barra.destaque.b, 0.08)
            border.color: Qt.rgba(barra.destaque.r, barra.destaque.g, barra.destaque.b, 0.28)
        }
        Item {
            anchors.fill: parent
            Row {
                id: fila
                anchors.centerIn: parent
                spacing: 5
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: modelo.pausada ? "pausa" : "alvo"
                    cor: barra.destaque
                    lado: 14
                }
                Label {
                    objectName: "estadoDoObjetivo"
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelo.rotulo
                    textFormat: Text.PlainText
                    color: barra.destaque
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    font.weight: Font.DemiBold
                }
                Item { width: 1; height: 1 }
                Label {
                    objectName: "tempoDoObjetivo"
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelo.tempo
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                }
            }
        }
    }
}
