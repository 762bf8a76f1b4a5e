import QtQuick
import Vexora.Comum

// _Faixa: a banner tinted with its colour, an icon and a text.
Rectangle {
    id: faixa
    property string icone: ""
    property color tom: Tema.erro
    property alias texto: textoDaFaixa.text
    property alias nomeDoTexto: textoDaFaixa.objectName
    width: parent ? parent.width : 0
    height: textoDaFaixa.implicitHeight + 20
    radius: 10
    color: Qt.rgba(tom.r, tom.g, tom.b, 0.10)
    border.color: Qt.rgba(tom.r, tom.g, tom.b, 0.35)
    Icone { id: iconeDaFaixa; x: 12; y: 10; visible: ConjuntoDeIcones.tem(faixa.icone); nome: faixa.icone; cor: faixa.tom; lado: 16 }
    Text { x: 12; y: 10; visible: !ConjuntoDeIcones.tem(faixa.icone); text: faixa.icone; color: faixa.tom; font.pixelSize: Tema.tamanho(14); Accessible.ignored: true }
    TextoDaIaLocal { id: textoDaFaixa; anchors { left: iconeDaFaixa.right; leftMargin: 8; right: parent.right; rightMargin: 12; top: parent.top; topMargin: 10 } color: faixa.tom }
}
