import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One tab of the skills page: its icon, its label (only on a window at
// least 420 wide) and its count in a pill; read as "label: count".
AbaVexora {
    id: aba
    property string icone: ""
    property string rotulo: ""
    property int contagem: 0
    property bool estreita: false
    text: rotulo
    Accessible.name: rotulo + ": " + contagem
    // Sized from the measured texts, not from the laid-out labels, so that
    // the bar's widths and the label's cut do not feed each other.
    TextMetrics { id: medida; font: aba.font; text: aba.rotulo }
    TextMetrics { id: medidaDoNumero; font.pixelSize: 10; font.bold: true; text: aba.contagem }
    readonly property real _pilula: Math.max(20, medidaDoNumero.advanceWidth + 10)
    contentItem: Item {
        implicitWidth: 17 + 6 + (aba.estreita ? 0 : medida.advanceWidth + 6) + aba._pilula
        implicitHeight: 24
    }
    Row {
        anchors.centerIn: parent
        spacing: 6
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: aba.icone
            lado: 17
            cor: aba.checked ? Tema.primaria : Tema.sobreSuperficieVariante
        }
        Label {
            visible: !aba.estreita
            width: Math.max(0, Math.min(medida.advanceWidth + 2, aba.availableWidth - 17 - 12 - aba._pilula))
            anchors.verticalCenter: parent.verticalCenter
            text: aba.rotulo
            elide: Text.ElideRight
            maximumLineCount: 1
            font: aba.font
            color: aba.checked ? Tema.primaria : Tema.sobreSuperficieVariante
            Accessible.ignored: true
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: aba._pilula
            height: 18
            radius: 9
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, Tema.escuro ? 0.28 : 0.14)
            Label {
                anchors.centerIn: parent
                text: aba.contagem
                font.pixelSize: 10
                font.bold: true
                color: Tema.primaria
                Accessible.ignored: true
            }
        }
    }
}
