import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// An information chip: an icon and "label: value" on one line, at most 230
// pixels wide, with the whole value as its tooltip.
Rectangle {
    id: chip
    property string icone: ""
    property string rotulo: ""
    property string valor: ""
    width: Math.min(230, fila.implicitWidth + 14)
    height: 24
    radius: 12
    color: Qt.rgba(Tema.superficieAlta.r, Tema.superficieAlta.g, Tema.superficieAlta.b, 0.8)
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.StaticText
    Accessible.name: rotulo + ": " + valor
    HoverHandler { id: pairar }
    ToolTip.visible: pairar.hovered
    ToolTip.text: valor
    Row {
        id: fila
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: EstiloDasTarefas.icone(chip.icone)
            cor: Tema.sobreSuperficieVariante
            lado: 12
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 230 - 30)
            text: chip.rotulo + ": " + chip.valor
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            Accessible.ignored: true
        }
    }
}
