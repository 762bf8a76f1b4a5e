import QtQuick
import Vexora.Comum

// A titled card of a settings page; its children stack under the title.
Rectangle {
    id: cartao
    property string titulo: ""
    property bool realce: false
    default property alias conteudo: corpo.data
    implicitHeight: coluna.implicitHeight + 32
    radius: Tema.raioDoCartao
    color: realce ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08) : Tema.superficie
    border.color: Tema.contornoVariante
    Column {
        id: coluna
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10
        RotuloDoAjuste {
            visible: cartao.titulo !== ""
            width: parent.width
            text: cartao.titulo
            titulo: true
            tamanho: 14.5
        }
        Column {
            id: corpo
            width: parent.width
            spacing: 10
        }
    }
}
