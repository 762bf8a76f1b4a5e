import QtQuick
import Vexora.Comum

// A transient bar at the page's foot (private to the console's pages) that
// wraps a long text within the page instead of outgrowing it; plain text.
Rectangle {
    id: barra
    property int duracao: 5000
    readonly property string texto: rotulo.text
    visible: opacity > 0
    opacity: 0
    radius: Tema.raioDaBarra
    color: Tema.superficie
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.8)
    width: Math.min(rotulo.implicitWidth + 32, parent ? parent.width - 40 : 560)
    height: rotulo.height + 20
    Text {
        id: rotulo
        objectName: "textoDaBarra"
        x: 16
        y: 10
        width: barra.width - 32
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 6
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Timer { id: some; interval: barra.duracao; onTriggered: barra.opacity = 0 }
    function mostrar(t: string) { rotulo.text = t; opacity = 1; some.restart() }
}
