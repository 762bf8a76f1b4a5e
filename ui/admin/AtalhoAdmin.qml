import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One shortcut of the home (private to it): icon, title over description,
// a chevron; the whole row is the button.
AbstractButton {
    id: atalho
    property string icone: ""
    property string titulo: ""
    property string descricao: ""
    focusPolicy: Qt.StrongFocus
    implicitHeight: Math.max(58, linha.implicitHeight + 14)
    Accessible.role: Accessible.Button
    Accessible.name: titulo
    Accessible.description: descricao
    Accessible.onPressAction: atalho.clicked()
    background: Rectangle {
        radius: 8
        color: atalho.down ? Tema.foco : atalho.hovered ? Tema.pairar : "transparent"
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }
    contentItem: Item { // qmllint disable deferred-property-id
        Row {
            id: linha
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 8 }
            spacing: 12
            MarcaAdmin {
                anchors.verticalCenter: parent.verticalCenter
                icone: atalho.icone
                cor: Tema.primaria
                lado: Math.round(Tema.tamanho(18))
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: linha.width - 70
                Label {
                    width: parent.width
                    text: atalho.titulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
                Label {
                    width: parent.width
                    text: atalho.descricao
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.ignored: true
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "\u203A"
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(18)
                Accessible.ignored: true
            }
        }
    }
}
