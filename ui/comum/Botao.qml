import QtQuick
import QtQuick.Controls

// A button a screen reader can press: Qt 6.4 leaves a button's press action
// empty unless it is answered. A button whose text is a glyph sets
// Accessible.name to words.
Button {
    id: botao
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    Accessible.name: text
    // Pressed by a screen reader as by a click: focus moves to it, so that
    // a dialog it opens gives the focus back here.
    Accessible.onPressAction: {
        if (botao.focusPolicy !== Qt.NoFocus) botao.forceActiveFocus()
        botao.clicked()
    }
}
