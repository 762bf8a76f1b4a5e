import QtQuick
import Vexora.Comum

// _Cartao: an icon in a tinted square, the title, a control at the end of
// the title row, the subtitle, then the children.
Rectangle {
    id: cartao
    property string icone: ""
    property string titulo: ""
    property string subtitulo: ""
    property alias fim: fimDoCartao.data
    default property alias conteudo: filhos.data
    width: parent ? parent.width : 0
    height: colunaDoCartao.implicitHeight + 32
    radius: Tema.raioDoCartao
    color: Tema.superficie
    border.color: Tema.contornoVariante
    Column {
        id: colunaDoCartao
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(36, tituloDoCartao.implicitHeight + (subtituloDoCartao.visible ? subtituloDoCartao.implicitHeight + 2 : 0))
            Rectangle {
                id: quadrado
                width: 36
                height: 36
                radius: 10
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                Icone { anchors.centerIn: parent; visible: ConjuntoDeIcones.tem(cartao.icone); nome: cartao.icone; cor: Tema.primaria; lado: 20 }
                Text { anchors.centerIn: parent; visible: !ConjuntoDeIcones.tem(cartao.icone); text: cartao.icone; color: Tema.primaria; font.pixelSize: Tema.tamanho(17); Accessible.ignored: true }
            }
            Column {
                anchors { left: quadrado.right; leftMargin: 12; right: fimDoCartao.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                TextoDaIaLocal { id: tituloDoCartao; width: parent.width; text: cartao.titulo; tamanho: 15; negrito: true; Accessible.role: Accessible.Heading }
                TextoDaIaLocal { id: subtituloDoCartao; width: parent.width; visible: text !== ""; text: cartao.subtitulo; tamanho: 12; fraco: true }
            }
            Row { id: fimDoCartao; anchors { right: parent.right; verticalCenter: parent.verticalCenter } spacing: 6 }
        }
        Column { id: filhos; width: parent.width; spacing: 10; visible: children.length > 0 }
    }
}
