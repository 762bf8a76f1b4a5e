import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A centred placeholder: a large muted icon (a name of the set), the title
// and an optional message.
Column {
    id: vazio
    property string icone: ""
    property string titulo: ""
    property string mensagem: ""
    spacing: 6
    topPadding: 32
    bottomPadding: 32
    Icone {
        visible: vazio.icone !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        nome: vazio.icone
        cor: Tema.sobreSuperficieVariante
        lado: Math.round(Tema.tamanho(36))
    }
    Label {
        width: vazio.width
        horizontalAlignment: Text.AlignHCenter
        text: vazio.titulo
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(15)
        font.weight: Font.Bold
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Label {
        width: vazio.width
        visible: vazio.mensagem !== ""
        horizontalAlignment: Text.AlignHCenter
        text: vazio.mensagem
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
