import QtQuick
import QtQuick.Controls

// A transient bar at the bottom of the window.
Rectangle {
    id: barra
    objectName: "BarraPassageira"
    property alias texto: rotulo.text
    property int duracao: 4000
    visible: opacity > 0
    opacity: 0
    radius: Tema.raioDaBarra
    color: Tema.superficie
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.8)
    width: rotulo.implicitWidth + 32
    height: rotulo.implicitHeight + 20
    // The bar itself is the alert: a Label takes back its own text role
    // once a screen reader connects, so a role given to it is never read.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: rotulo.text
    Label {
        id: rotulo
        objectName: "textoDaBarra"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.ignored: true
    }
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Timer { id: some; interval: barra.duracao; onTriggered: barra.opacity = 0 }
    function mostrar(t: string) { rotulo.text = t; opacity = 1; some.restart() }
}
