import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The unread count in a green pill: "99+" from a hundred on.
Rectangle {
    id: contador
    property int quantas: 0
    property bool compacto: false
    readonly property string texto: quantas < 100 ? String(quantas) : "99+"
    implicitWidth: Math.max(compacto ? 18 : 20, rotulo.implicitWidth + 10)
    implicitHeight: rotulo.implicitHeight + 4
    radius: height / 2
    color: "#25D366"
    Accessible.role: Accessible.StaticText
    Accessible.name: Idioma.t("Não lidas") + ": " + texto
    Label {
        id: rotulo
        anchors.centerIn: parent
        text: contador.texto
        color: "white"
        font.family: Tema.familia
        font.bold: true
        font.pixelSize: Tema.tamanho(contador.compacto ? 10.5 : 11)
        Accessible.ignored: true
    }
}
