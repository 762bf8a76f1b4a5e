import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The unread pill: green, grey for a muted room; "99+" from 100.
Rectangle {
    id: contador
    property int quantidade: 0
    property bool silenciada: false
    objectName: "contador-equipe"
    radius: 10
    implicitHeight: 18
    implicitWidth: Math.max(18, numero.implicitWidth + 10)
    color: silenciada ? Tema.sobreSuperficieVariante : "#16A34A"
    Accessible.role: Accessible.StaticText
    Accessible.name: numero.text + " " + Idioma.t("não lidas")
    Label {
        id: numero
        anchors.centerIn: parent
        text: contador.quantidade < 100 ? String(contador.quantidade) : "99+"
        color: "white"
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(10)
        font.bold: true
        Accessible.ignored: true
    }
}
