import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A small menu of records {chave, rotulo, valor, marcado}: each entry is a
// button named by its key, the chosen one marked; answers with
// `escolhido(valor)`.
Popup {
    id: popupDoMenu
    objectName: "mensagens-menu"
    property var itens: []
    signal escolhido(string valor)
    padding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 220
    // Kept inside the window: opened from a row near its bottom edge, the
    // last entries fell below it, out of reach of the pointer and the reader.
    margins: 8
    onOpened: if (coluna.children.length > 0) coluna.children[0].forceActiveFocus()
    background: Rectangle {
        color: Tema.superficie
        radius: 10
        border.color: Tema.contornoVariante
    }
    contentItem: Column { // qmllint disable deferred-property-id
        id: coluna
        Repeater {
            model: popupDoMenu.itens
            delegate: ItemDeMenu {
                required property var modelData
                objectName: modelData.chave
                width: coluna.width
                text: modelData.rotulo
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                palette.text: Tema.sobreSuperficie
                palette.windowText: Tema.sobreSuperficie
                // The menu item's own state is what a screen reader hears
                // (its role's checked mark); the mark drawn is the set's.
                checkable: modelData.marcado !== undefined
                checked: modelData.marcado === true
                indicator: null
                Accessible.onPressAction: clicked()
                rightPadding: 12 + (modelData.marcado === true ? Tema.icone + 6 : 0)
                Icone {
                    visible: modelData.marcado === true
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "marca"
                    cor: Tema.primaria
                }
                onClicked: { popupDoMenu.close(); popupDoMenu.escolhido(modelData.valor) }
            }
        }
    }
}
