import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// How full the conversation's context window is; a press opens the usage
// sheet with the plan's quotas.
AbstractButton {
    id: medidor
    objectName: "medidor-da-conversa"
    property ZadePageState estado
    readonly property var dados: estado ? estado.medidor : ({})
    visible: dados.mostrar === true
    readonly property color tom: dados.tom === "primaria" ? Tema.primaria
                               : dados.tom === "ambar" ? "#F59E0B" : Tema.sobreSuperficieVariante
    implicitWidth: visible ? linha.implicitWidth + 16 : 0
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: Idioma.t("Uso do contexto") + ": " + (dados.rotulo || "")
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered
    ToolTip.text: Idioma.t("Uso do contexto")
    ToolTip.delay: 600
    onClicked: (folhaDeUso.popup() as Popup).open()
    background: Rectangle {
        radius: height / 2
        color: medidor.down ? Tema.foco : medidor.hovered ? Tema.pairar : "transparent"
        border.width: medidor.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
    contentItem: Item {}
    Row {
        id: linha
        anchors.centerIn: parent
        spacing: 4
        Icone {
            nome: medidor.dados.icone === "chave" ? "chave" : medidor.dados.icone === "arvore" ? "ramo" : "ajuda"
            cor: medidor.dados.icone === "arvore" ? medidor.tom : Tema.sobreSuperficieVariante
            lado: 15
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "medidor-rotulo"
            text: medidor.dados.rotulo || ""
            color: medidor.tom
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
    SobDemanda {
        id: folhaDeUso
        sourceComponent: Component {
            FolhaDeUso {
                parent: medidor
                x: Math.min(0, medidor.width - width)
                y: -height - 6
                conversaId: medidor.estado ? medidor.estado.conversaId : ""
            }
        }
    }
}
