import QtQuick
import QtQuick.Controls

// A tool button a screen reader can press, with a tooltip; one whose text is
// a glyph sets Accessible.name to words.
ToolButton {
    id: botao
    property string dica: ""
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(12.5)
    Accessible.name: text
    Accessible.onPressAction: botao.clicked()
    ToolTip.visible: dica !== "" && hovered
    ToolTip.text: dica
    ToolTip.delay: 600
}
