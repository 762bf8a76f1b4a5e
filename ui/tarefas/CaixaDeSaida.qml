import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A task's output in a dark terminal-like box, at most 180 pixels high,
// scrolled to its end so the latest lines show; the text can be selected.
Rectangle {
    id: caixa
    property string texto: ""
    height: Math.min(180, area.implicitHeight + 16)
    radius: 8
    color: "#171B23"
    Flickable {
        id: rolagem
        anchors { fill: parent; margins: 8 }
        clip: true
        contentHeight: area.implicitHeight
        contentWidth: width
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        function aoFim() { contentY = Math.max(0, contentHeight - height) }
        onContentHeightChanged: aoFim()
        onHeightChanged: aoFim()
        TextEdit {
            id: area
            objectName: "saidaDaTarefa"
            width: rolagem.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: caixa.texto
            color: "#D1D5DB"
            selectionColor: "#3B4252"
            font.family: Tema.mono
            font.pixelSize: 11
            Accessible.role: Accessible.StaticText
            Accessible.name: Idioma.t("Saída")
            Accessible.description: text
        }
    }
}
