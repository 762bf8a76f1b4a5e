import QtQuick
import QtQuick.Controls
import Vexora.Comum

// _SeloCabimento: the fit verdict as a coloured dot and its label, the
// explanation as the tip; nothing without a verdict.
Rectangle {
    id: selo
    property string tipo: ""      // "liso", "lento", "naoCabe" or "" for none
    property string rotulo: ""
    property string explicacao: ""
    property bool compacto: false
    readonly property color cor: tipo === "liso" ? "#16A34A" : tipo === "lento" ? "#B45309" : Tema.erro
    visible: tipo !== ""
    width: visible ? fila.implicitWidth + (compacto ? 12 : 16) : 0
    height: compacto ? 20 : 24
    radius: height / 2
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: rotulo
    Accessible.description: explicacao
    Row {
        id: fila
        anchors.centerIn: parent
        spacing: 4
        Text {
            text: selo.tipo === "liso" ? "🟢" : selo.tipo === "lento" ? "🟡" : "🔴"
            font.pixelSize: Tema.tamanho(selo.compacto ? 9 : 10)
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        Label {
            text: selo.rotulo
            color: selo.cor
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(selo.compacto ? 11 : 12)
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
    HoverHandler { id: sobre }
    ToolTip.visible: sobre.hovered && explicacao !== ""
    ToolTip.text: explicacao
}
