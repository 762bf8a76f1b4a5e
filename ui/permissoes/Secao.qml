import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A section title of the permissions page, with an optional text under it.
Column {
    property string titulo: ""
    property string texto: ""
    width: parent ? parent.width : 600
    spacing: 4
    Text {
        width: parent.width
        text: parent.titulo
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(16)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Label {
        visible: parent.texto !== ""
        width: parent.width
        text: parent.texto
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
    }
}
