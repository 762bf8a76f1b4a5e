import QtQuick
import QtQuick.Controls

// A tool button a screen reader can press, with a tooltip; one whose text is
// a glyph sets Accessible.name to words. Its background shows only on hover,
// press and keyboard focus.
ToolButton {
    id: botao
    property string dica: ""
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(12.5)
    Accessible.name: text
    // Pressed by a screen reader as by a click: focus moves to it, so that
    // a dialog it opens gives the focus back here.
    Accessible.onPressAction: {
        if (botao.focusPolicy !== Qt.NoFocus) botao.forceActiveFocus()
        botao.clicked()
    }
    ToolTip.visible: dica !== "" && hovered
    ToolTip.text: dica
    ToolTip.delay: 600
    ToolTip.timeout: 5000
    background: Rectangle {
        implicitWidth: 32
        implicitHeight: 32
        radius: 8
        color: botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent"
        border.width: botao.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
}
