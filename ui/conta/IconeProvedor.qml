import QtQuick
import Vexora.Comum

// A sign-in provider's mark: Google's "G", Facebook's "f", or Apple's in
// `cor` (the theme's text colour when none).
Text {
    id: icone
    property string provedor: ""
    property color cor: "transparent"
    readonly property bool _comCor: cor.a > 0
    text: provedor === "google" ? "G" : provedor === "facebook" ? "f" : "\uF8FF"
    font.family: provedor === "facebook" ? "sans-serif" : Tema.familia
    font.bold: true
    font.pixelSize: provedor === "google" ? 18 : provedor === "facebook" ? 20 : 22
    color: _comCor ? cor : provedor === "google" ? "#4285F4" : provedor === "facebook" ? "#1877F2" : Tema.sobreSuperficie
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // Read as the provider's name where it stands alone (the linked logins).
    Accessible.role: Accessible.Graphic
    Accessible.name: provedor === "google" ? "Google" : provedor === "facebook" ? "Facebook" : "Apple"
}
