import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The header's storage gauge: how much of the account's cloud the files
// use, that there is no limit, or that everything stays on this device.
// Hidden while the figures are not known.
Rectangle {
    id: medidor
    // visivel, nuvem, texto, dica, barra, fracao, alerta.
    property var figuras: ({})
    readonly property color tom: figuras.alerta === true ? Tema.erro : Tema.sobreSuperficieVariante
    objectName: "biblioteca-armazenamento"
    visible: figuras.visivel === true
    implicitWidth: linha.implicitWidth + 20
    implicitHeight: 28
    radius: 14
    color: Tema.superficieAlta
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.StaticText
    Accessible.name: (figuras.texto || "") + ". " + (figuras.dica || "")
    Row {
        id: linha
        anchors.centerIn: parent
        spacing: 6
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: medidor.figuras.nuvem === true ? "nuvem" : "computador"
            cor: medidor.tom
            lado: 15
        }
        Rectangle {
            objectName: "biblioteca-armazenamento-barra"
            visible: medidor.figuras.barra === true
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 3
            radius: 1.5
            color: Tema.contornoVariante
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, medidor.figuras.fracao || 0))
                height: parent.height
                radius: 1.5
                color: medidor.figuras.alerta === true ? Tema.erro : Tema.primaria
            }
        }
        Label {
            objectName: "biblioteca-armazenamento-texto"
            anchors.verticalCenter: parent.verticalCenter
            text: medidor.figuras.texto || ""
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            Accessible.ignored: true
        }
    }
    HoverHandler { id: pairar }
    ToolTip.visible: pairar.hovered && (figuras.dica || "") !== ""
    ToolTip.text: figuras.dica || ""
    ToolTip.delay: 500
}
