import QtQuick
import Vexora.Comum
import QtQuick.Controls

// The icon tile of a personalisation card: the key's colour, or the muted
// text colour, at 12 % fill and 18 % border, the icon in it at full strength:
// an icon of the set by its name, or any other text as it is.
// Screen readers skip it: the card says what it is.
Rectangle {
    id: tile
    property string icone: ""
    property string chave: ""
    property real lado: 38
    property bool apagado: false
    readonly property color cor: apagado ? Tema.sobreSuperficieVariante : PecasPersonalizar.cor(chave)
    width: lado
    height: lado
    radius: lado * 0.28
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.18)
    Accessible.ignored: true
    Icone {
        visible: ConjuntoDeIcones.tem(tile.icone)
        anchors.centerIn: parent
        nome: tile.icone
        cor: tile.cor
        lado: Math.round(tile.lado * 0.55)
    }
    // A name outside the set is a letter or a mark of its own.
    Label {
        visible: !ConjuntoDeIcones.tem(tile.icone)
        anchors.centerIn: parent
        text: tile.icone
        color: tile.cor
        font.pixelSize: Math.round(tile.lado * 0.52)
        Accessible.ignored: true
    }
}
