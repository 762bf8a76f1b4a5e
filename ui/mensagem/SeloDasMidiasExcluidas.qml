import QtQuick
import Vexora.Comum

// The pill that says which of a message's media were left out.
Rectangle {
    id: selo
    objectName: "midiasExcluidas"
    property string texto
    width: rotulo.implicitWidth + 20
    height: rotulo.implicitHeight + 14
    radius: 10
    color: Tema.superficie
    border.color: Tema.contornoVariante
    Text {
        id: rotulo
        anchors.centerIn: parent
        text: "⊘ " + selo.texto
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Tema.sobreSuperficieVariante
    }
}
