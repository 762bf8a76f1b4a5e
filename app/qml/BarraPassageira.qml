import QtQuick
import Vexora

// A transient bar at the bottom of the window.
Rectangle {
    id: barra
    objectName: "BarraPassageira"
    property alias texto: rotulo.text
    visible: opacity > 0
    opacity: 0
    radius: Tema.raioDaBarra
    color: Tema.superficie
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.8)
    width: rotulo.implicitWidth + 32
    height: rotulo.implicitHeight + 20
    Text {
        id: rotulo
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font { family: Tema.familia; pixelSize: Tema.tamanho(13) }
    }
    Behavior on opacity { NumberAnimation { duration: 150 } }
    Timer { id: some; interval: 4000; onTriggered: barra.opacity = 0 }
    function mostrar(t) { rotulo.text = t; opacity = 1; some.restart() }
}
