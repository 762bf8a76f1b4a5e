import QtQuick
import QtQuick.Controls

// A tool button a screen reader can press, with a tooltip. It shows its text
// or, given icone, that icon of the program's set; an icon-only button is
// named by its tooltip unless it sets Accessible.name. Its background shows
// only on hover, press and keyboard focus.
ToolButton {
    id: botao
    property string dica: ""
    property string icone: ""
    property int ladoDoIcone: 18
    property color corDoIcone: botao.palette.buttonText
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(12.5)
    palette.buttonText: Tema.sobreSuperficie
    Accessible.name: text !== "" ? text : dica
    // Pressed by a screen reader as by a click: focus moves to it, so that
    // a dialog it opens gives the focus back here.
    Accessible.onPressAction: {
        if (!botao.enabled) return
        if (botao.focusPolicy !== Qt.NoFocus) botao.forceActiveFocus()
        botao.clicked()
    }
    ToolTip.visible: dica !== "" && hovered
    ToolTip.text: dica
    ToolTip.delay: 600
    ToolTip.timeout: 5000
    // The text's size, measured here: no id can sit inside the deferred
    // content item.
    TextMetrics {
        id: medida
        font: botao.font
        text: botao.text
    }
    contentItem: Item {
        implicitWidth: botao.icone !== "" ? botao.ladoDoIcone : Math.ceil(medida.advanceWidth)
        implicitHeight: botao.icone !== "" ? botao.ladoDoIcone : Math.ceil(medida.height)
        Icone {
            visible: botao.icone !== ""
            anchors.centerIn: parent
            nome: botao.icone
            lado: botao.ladoDoIcone
            cor: botao.corDoIcone
            opacity: botao.enabled ? 1 : 0.45
        }
        Text {
            visible: botao.icone === ""
            anchors.fill: parent
            text: botao.text
            font: botao.font
            color: botao.palette.buttonText
            opacity: botao.enabled ? 1 : 0.5
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        implicitWidth: 32
        implicitHeight: 32
        radius: 8
        color: botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent"
        border.width: botao.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
}
