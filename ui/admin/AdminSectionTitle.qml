import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// A section's heading: the title, an optional subtitle under it and an
// optional tag at the end of the row.
Item {
    id: secao
    property string titulo: ""
    property string subtitulo: ""
    property string textoDaTag: ""
    property string tomDaTag: "neutral"
    property string iconeDaTag: ""
    implicitHeight: Math.max(textos.implicitHeight, tag.visible ? tag.implicitHeight : 0)
    Column {
        id: textos
        anchors { left: parent.left; right: tag.visible ? tag.left : parent.right; rightMargin: 8 }
        spacing: 2
        Text {
            width: parent.width
            text: secao.titulo
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Black
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            width: parent.width
            visible: secao.subtitulo !== ""
            text: secao.subtitulo
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    AdminStatusTag {
        id: tag
        visible: secao.textoDaTag !== ""
        anchors { right: parent.right; bottom: textos.bottom }
        texto: secao.textoDaTag
        tom: secao.tomDaTag
        icone: secao.iconeDaTag
    }
}
