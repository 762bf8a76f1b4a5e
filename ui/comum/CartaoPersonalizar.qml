import QtQuick
import QtQuick.Controls

// One installable thing on a personalisation list: its coloured icon tile,
// its title and description, and the control given as children at its end
// (a button, a menu, a switch, a progress indicator). The whole card is one
// button for a screen reader: "<title>, <state>", the description as hint.
AbstractButton {
    id: cartao
    property string icone: ""
    property string titulo: ""
    property string descricao: ""
    property string chave: ""
    property bool apagado: false
    property string estado: ""
    default property alias controle: lugarDoControle.data

    implicitWidth: 320
    implicitHeight: Math.max(64, textos.implicitHeight + 20)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: titulo + (estado !== "" ? ", " + estado : "")
    Accessible.description: descricao
    Accessible.onPressAction: cartao.clicked()

    background: Rectangle {
        radius: 12
        color: cartao.down ? Tema.foco : cartao.hovered ? Tema.pairar : "transparent"
    }
    // Built at once: the default alias above reaches into it.
    contentItem: Item { // qmllint disable deferred-property-id
        IconePersonalizar {
            id: tile
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            icone: cartao.icone
            chave: cartao.chave
            apagado: cartao.apagado
        }
        Column {
            id: textos
            anchors {
                left: tile.right; leftMargin: 12
                right: lugarDoControle.left; rightMargin: 6
                verticalCenter: parent.verticalCenter
            }
            spacing: 2
            Label {
                width: parent.width
                text: cartao.titulo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: cartao.apagado ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            Label {
                visible: cartao.descricao !== ""
                width: parent.width
                text: cartao.descricao
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.ignored: true
            }
        }
        Row {
            id: lugarDoControle
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 2
        }
    }
}
