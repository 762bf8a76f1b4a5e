import QtQuick
import Vexora.Comum

// The selection mark of a row or tile: a filled check circle when
// selected, an empty circle otherwise.
Rectangle {
    id: marca
    property bool marcado: false
    property bool sobreImagem: false
    implicitWidth: 22
    implicitHeight: 22
    radius: width / 2
    color: marcado ? Tema.primaria : (sobreImagem ? Qt.rgba(0, 0, 0, 0.25) : "transparent")
    border.width: marcado ? 0 : 2
    border.color: sobreImagem ? "white" : Tema.sobreSuperficieVariante
    Icone {
        anchors.centerIn: parent
        visible: marca.marcado
        nome: "certo"
        cor: Tema.sobrePrimaria
        lado: 14
    }
}
