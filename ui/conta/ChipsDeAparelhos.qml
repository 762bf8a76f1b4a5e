import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// An account's devices as chips: like devices grouped, online first, at
// most `maximo`, then how many groups were left out.
Flow {
    id: chips
    objectName: "admin-aparelhos"
    // The account's "aparelhos" as the service sent it.
    property var aparelhos: []
    property int maximo: 4
    readonly property var feitos: AparelhosDaConta.chips(aparelhos, maximo)
    spacing: 4
    Repeater {
        model: chips.feitos.chips
        delegate: Rectangle {
            id: chip
            required property var modelData
            required property int index
            objectName: "chipDoAparelho" + index
            readonly property color cor: modelData.online ? "#159568" : Tema.sobreSuperficieVariante
            width: Math.min(linha.implicitWidth + 12, chips.width)
            height: linha.implicitHeight + 6
            radius: 6
            color: Qt.rgba(cor.r, cor.g, cor.b, modelData.online ? 0.10 : 0.06)
            border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.22)
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.dica.split("\n").join(", ")
            Dica {
                id: dicaDoChip
                visible: ponteiro.containsMouse
                text: chip.modelData.dica
            }
            Row {
                id: linha
                anchors.centerIn: parent
                width: Math.min(implicitWidth, chip.width - 12)
                spacing: 4
                Icone { anchors.verticalCenter: parent.verticalCenter; nome: chip.modelData.icone; cor: chip.cor; lado: 14 }
                Label {
                    objectName: "rotuloDoChip"
                    text: chip.modelData.rotulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, chips.width - 40)
                    color: chip.modelData.online ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                    font.weight: chip.modelData.online ? Font.Bold : Font.Medium
                    Accessible.ignored: true
                }
            }
            MouseArea { id: ponteiro; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
    }
    Label {
        objectName: "restoDosAparelhos"
        visible: chips.feitos.resto > 0
        text: "+" + chips.feitos.resto
        color: Tema.sobreSuperficieVariante
        font.pixelSize: Tema.tamanho(10.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
