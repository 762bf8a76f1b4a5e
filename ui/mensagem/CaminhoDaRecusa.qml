import QtQuick
import QtQuick.Controls
import Vexora.Comum

// Under an answer the account's service refused: when its quota comes back.
// No state and no action; nothing to say leaves it empty.
Column {
    id: caminho
    property string texto: ""
    topPadding: 4
    Label {
        objectName: "retornoDaCota"
        visible: caminho.texto.length > 0
        width: caminho.width
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        text: caminho.texto
        font.pixelSize: 12
        color: Tema.sobreSuperficieVariante
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
