import QtQuick
import Vexora.Comum

// A tab of the tasks panel: its label and, above zero, a pill with the
// count ("99+" past 99), in the accent when the tab asks for attention.
AbaVexora {
    id: aba
    property string chave: ""
    property string selo: ""
    property bool destaque: false
    readonly property color _tinta: destaque ? Tema.primaria : Tema.sobreSuperficieVariante
    implicitHeight: 34
    implicitWidth: fila.implicitWidth + 12
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(12.5)
    font.weight: checked ? Font.DemiBold : Font.Normal
    Accessible.name: selo !== "" ? text + ", " + selo : text
    contentItem: Item {}
    Item {
        anchors.fill: parent
        Row {
            id: fila
            anchors.centerIn: parent
            spacing: 5
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: aba.text
                font: aba.font
                color: aba.checked ? Tema.primaria : Tema.sobreSuperficieVariante
                Accessible.ignored: true
            }
            Rectangle {
                objectName: "tarefas-contador-" + aba.chave
                visible: aba.selo !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(18, contagem.implicitWidth + 10)
                height: 17
                radius: height / 2
                color: Qt.rgba(aba._tinta.r, aba._tinta.g, aba._tinta.b, aba.destaque ? 0.14 : 0.10)
                property alias texto: contagem.text
                Text {
                    id: contagem
                    anchors.centerIn: parent
                    text: aba.selo
                    color: aba._tinta
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
            }
        }
    }
    background: Rectangle {
        color: aba.down ? Tema.foco : aba.hovered ? Tema.pairar : "transparent"
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 2
            color: Tema.primaria
            visible: aba.checked
        }
    }
}
