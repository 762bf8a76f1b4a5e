import QtQuick
import Vexora.Comum

// The channel's round badge: its sender's colour, a ring in the surface
// colour and its mark in white.
Rectangle {
    id: selo
    property string canal: ""
    property real diametro: 16
    objectName: "selo-canal-" + canal
    readonly property bool whatsapp: canal === "whatsapp"
    width: diametro
    height: diametro
    radius: diametro / 2
    color: whatsapp ? "#25D366" : "#64748B"
    border.width: 1.5
    border.color: Tema.superficie
    Accessible.ignored: true
    Icone {
        anchors.centerIn: parent
        nome: selo.whatsapp ? "celular" : "mensagens"
        cor: "white"
        lado: Math.max(1, Math.round(selo.diametro * 0.62))
    }
}
