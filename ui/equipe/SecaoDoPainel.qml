import QtQuick
import QtQuick.Layouts
import Vexora.Comum

// One section of the side data panel: a header (the title, " · " and the
// count when given, and an optional action at its end), then its rows.
Rectangle {
    id: secao
    property string titulo: ""
    // -1: no count shown.
    property int contagem: -1
    property string textoDaAcao: ""
    property string chaveDaAcao: ""
    signal acaoTocada()
    default property alias itens: coluna.data
    width: parent ? parent.width : 0
    implicitHeight: corpo.implicitHeight + 6
    color: Tema.superficieAlta
    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
    Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: Tema.contornoVariante }
    Column {
        id: corpo
        width: parent.width
        RowLayout {
            width: parent.width
            height: 40
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: secao.contagem >= 0 ? secao.titulo + " · " + secao.contagem : secao.titulo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Botao {
                objectName: secao.chaveDaAcao
                visible: secao.textoDaAcao !== ""
                flat: true
                Layout.rightMargin: 4
                text: secao.textoDaAcao + "  \u203A"
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.name: secao.textoDaAcao
                onClicked: secao.acaoTocada()
            }
        }
        Column {
            id: coluna
            width: parent.width
        }
    }
}
