import QtQuick

// A section's title on a personalisation list, "<title> · <count>": large
// with a thin line under it, or compact in a pill. A heading for screen
// readers either way.
Column {
    id: secao
    property string titulo: ""
    property int contagem: 0
    property bool compacto: false
    readonly property string texto: titulo + " · " + contagem
    topPadding: 18
    spacing: 8
    // Text, not Label: a Label is always announced as plain text.
    Text {
        visible: !secao.compacto
        text: secao.texto
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(15)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: secao.texto
    }
    Rectangle {
        visible: !secao.compacto
        width: secao.width
        height: 1
        color: Tema.contornoVariante
    }
    Rectangle {
        visible: secao.compacto
        width: pilula.implicitWidth + 20
        height: pilula.implicitHeight + 8
        radius: height / 2
        color: Tema.superficieAlta
        Text {
            id: pilula
            anchors.centerIn: parent
            text: secao.texto
            textFormat: Text.PlainText
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: secao.texto
        }
    }
}
