import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One entry of the hub's menus: the side menu's line (highlighted while it
// is the current destination) or the phone list's taller entry with a
// chevron.
LinhaDeBotao {
    id: entrada
    property string titulo: ""
    property string icone: ""
    property color corDoIcone: entrada.atual ? "#FFFFFF" : Tema.sobreSuperficieVariante
    property bool atual: false
    property bool movel: false
    // The list that scrolls when the keyboard reaches an entry below it.
    property Flickable rolagem: null
    height: movel ? 54 : 40
    Accessible.name: titulo
    Accessible.selected: atual
    onActiveFocusChanged: if (activeFocus && rolagem) {
        const p = entrada.mapToItem(rolagem.contentItem, 0, 0)
        if (p.y < rolagem.contentY) rolagem.contentY = p.y
        else if (p.y + height > rolagem.contentY + rolagem.height)
            rolagem.contentY = p.y + height - rolagem.height
    }
    background: Rectangle {
        radius: entrada.movel ? 0 : 10
        color: entrada.atual ? "#2563EB" : entrada.hovered ? Tema.pairar : "transparent"
        border.width: entrada.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
    contentItem: Item {}
    // An icon of the set; any other text (a mark such as "!") as text.
    Item {
        id: glifo
        anchors { left: parent.left; leftMargin: entrada.movel ? 20 : 12; verticalCenter: parent.verticalCenter }
        width: 22
        height: 22
        Icone {
            visible: ConjuntoDeIcones.tem(entrada.icone)
            anchors.centerIn: parent
            nome: entrada.icone
            cor: entrada.corDoIcone
            lado: entrada.movel ? 20 : 18
        }
        Label {
            visible: !ConjuntoDeIcones.tem(entrada.icone)
            anchors.centerIn: parent
            text: entrada.icone
            color: entrada.corDoIcone
            font.pixelSize: Tema.tamanho(entrada.movel ? 18 : 15)
            Accessible.ignored: true
        }
    }
    Label {
        anchors { left: glifo.right; leftMargin: 12; right: seta.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: entrada.titulo
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: entrada.atual ? "#FFFFFF" : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(entrada.movel ? 15 : 13.5)
        font.weight: entrada.atual ? Font.DemiBold : Font.Normal
        Accessible.ignored: true
    }
    Label {
        id: seta
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        visible: entrada.movel
        width: visible ? 14 : 0
        text: "\u203A"
        color: Tema.sobreSuperficieVariante
        font.pixelSize: Tema.tamanho(20)
        Accessible.ignored: true
    }
}
