import QtQuick
import Vexora.Comum

// The pill that says which of a message's media were left out.
Rectangle {
    id: selo
    objectName: "midiasExcluidas"
    property string texto
    width: linha.implicitWidth + 20
    height: rotulo.implicitHeight + 14
    radius: 10
    color: Tema.superficie
    border.color: Tema.contornoVariante
    Row {
        id: linha
        anchors.centerIn: parent
        spacing: 5
        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "bloqueio"; cor: Tema.sobreSuperficieVariante; lado: 14 }
        Text {
            id: rotulo
            anchors.verticalCenter: parent.verticalCenter
            text: selo.texto
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Tema.sobreSuperficieVariante
        }
    }
}
