import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One metric of a grid (private to the grid): icon, label over caption, the
// value in the tone's colour; with a tap action, a chevron and a button whose
// name is "<label>: <value>".
AbstractButton {
    id: tile
    property var metrica: ({})
    readonly property bool tocavel: metrica.tocavel === true
    readonly property color _cor: AdminTone.adminToneColor(metrica.tom || "neutral")
    enabled: tocavel
    focusPolicy: tocavel ? Qt.StrongFocus : Qt.NoFocus
    implicitHeight: Math.max(62, conteudo.implicitHeight + 16)
    Accessible.role: tocavel ? Accessible.Button : Accessible.StaticText
    Accessible.name: (metrica.rotulo || "") + ": " + (metrica.valor || "")
    Accessible.onPressAction: if (tocavel) tile.clicked()
    background: Rectangle {
        color: tile.down ? Tema.foco : tile.hovered ? Tema.pairar : "transparent"
        radius: 8
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }
    contentItem: Item { // qmllint disable deferred-property-id
        Row {
            id: conteudo
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 8 }
            spacing: 10
            readonly property real _fixos: icone.width + valor.width + (chevron.visible ? chevron.width + 10 : 0) + 30
            MarcaAdmin {
                id: icone
                anchors.verticalCenter: parent.verticalCenter
                icone: tile.metrica.icone || ""
                cor: tile._cor
                lado: Math.round(Tema.tamanho(18))
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(20, conteudo.width - conteudo._fixos)
                Label {
                    width: parent.width
                    text: tile.metrica.rotulo || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.ignored: true
                }
                Label {
                    width: parent.width
                    visible: (tile.metrica.legenda || "") !== ""
                    text: tile.metrica.legenda || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
            Label {
                id: valor
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 120)
                text: tile.metrica.valor || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: tile._cor
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(20)
                font.weight: Font.Black
                Accessible.ignored: true
            }
            Label {
                id: chevron
                visible: tile.tocavel
                anchors.verticalCenter: parent.verticalCenter
                text: "\u203A"
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(18)
                Accessible.ignored: true
            }
        }
    }
}
