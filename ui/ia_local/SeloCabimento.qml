import QtQuick
import QtQuick.Controls
import Vexora.Comum

// _SeloCabimento: nothing without a verdict; else the verdict's dot and
// label, its explanation as the tip.
Rectangle {
    id: selo
    // {selo, rotulo, dica} as the view model gives it.
    property var veredito: ({})
    property bool compacto: false
    readonly property string tipo: veredito && veredito.selo ? veredito.selo : ""
    readonly property color cor: tipo === "liso" ? "#16A34A" : tipo === "lento" ? "#B45309" : Tema.erro
    readonly property string ponto: "\u25CF"
    visible: tipo !== ""
    width: visible ? texto.implicitWidth + (compacto ? 14 : 20) : 0
    height: visible ? texto.implicitHeight + (compacto ? 4 : 8) : 0
    radius: height / 2
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.12)
    border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.35)
    Accessible.role: Accessible.StaticText
    Accessible.name: tipo !== "" ? veredito.rotulo : ""
    Accessible.description: tipo !== "" ? veredito.dica : ""
    Label {
        id: texto
        anchors.centerIn: parent
        text: selo.ponto + " " + (selo.tipo !== "" ? selo.veredito.rotulo : "")
        textFormat: Text.PlainText
        color: selo.cor
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(selo.compacto ? 11 : 12)
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    HoverHandler { id: pairar }
    ToolTip.visible: pairar.hovered && selo.tipo !== "" && selo.veredito.dica !== ""
    ToolTip.text: selo.tipo !== "" ? selo.veredito.dica : ""
    ToolTip.delay: 400
}
