import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A contact's initials in a circle of its colour, the channel's badge over
// the lower right corner.
Item {
    id: avatar
    property string iniciais: ""
    property color cor: "#128C7E"
    property string canal: ""
    property real raio: 24
    width: raio * 2 + 2
    height: raio * 2 + 2
    Accessible.ignored: true
    Rectangle {
        width: avatar.raio * 2
        height: avatar.raio * 2
        radius: avatar.raio
        color: avatar.cor
        Label {
            anchors.centerIn: parent
            text: avatar.iniciais
            color: "white"
            font.family: Tema.familia
            font.bold: true
            font.pixelSize: Math.max(1, avatar.raio * 0.72)
            Accessible.ignored: true
        }
    }
    SeloDoCanal {
        canal: avatar.canal
        diametro: avatar.raio * 0.78
        x: avatar.width - width + 1
        y: avatar.height - height + 1
    }
}
