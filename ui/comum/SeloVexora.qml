import QtQuick
import Vexora.Comum

// The pill-shaped badge: tinted background and border of its colour, an
// optional icon (a name of the program's set, or a short sign), tappable
// when it has an action.
Rectangle {
    id: selo
    property string rotulo
    property color cor: Tema.primaria
    property string icone
    property bool soIcone: false
    property string dica
    property bool tocavel: false
    signal tocado()
    objectName: "seloVexora"
    implicitWidth: linha.implicitWidth + (icone.length > 0 ? 6 : 8) + (soIcone ? (icone.length > 0 ? 6 : 8) : 8)
    implicitHeight: linha.implicitHeight + 4
    radius: 20
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.13)
    border.width: 0.8
    border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.34)
    Row {
        id: linha
        x: selo.icone.length > 0 ? 6 : 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: selo.icone.length > 0 && !selo.soIcone ? 4 : 0
        Icone { visible: ConjuntoDeIcones.tem(selo.icone); anchors.verticalCenter: parent.verticalCenter; nome: selo.icone; lado: 13; cor: selo.cor }
        Text { visible: selo.icone.length > 0 && !ConjuntoDeIcones.tem(selo.icone); text: selo.icone; color: selo.cor; font.pixelSize: 12 }
        Text { visible: !selo.soIcone; text: selo.rotulo; color: selo.cor; font.pixelSize: 10; font.weight: Font.ExtraBold; elide: Text.ElideRight }
    }
    HoverHandler { id: pairar }
    TapHandler { enabled: selo.tocavel; onTapped: selo.tocado() }
    Accessible.role: tocavel ? Accessible.Button : Accessible.StaticText
    Accessible.name: dica.length > 0 ? dica : rotulo
    Accessible.onPressAction: if (tocavel) tocado()
}
