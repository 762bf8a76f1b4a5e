import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A section that starts collapsed: its title line opens and closes it.
Column {
    id: secao
    property string titulo: ""
    property bool aberta: false
    default property alias conteudo: corpo.data
    spacing: 4
    AbstractButton {
        id: cabeca
        objectName: "cabecaDaSecao"
        width: secao.width
        height: 26
        focusPolicy: Qt.StrongFocus
        onClicked: secao.aberta = !secao.aberta
        Accessible.role: Accessible.Button
        Accessible.name: secao.titulo
        Accessible.description: secao.aberta ? Idioma.t("Recolher") : Idioma.t("Expandir")
        Accessible.onPressAction: clicked()
        background: Rectangle { radius: 6; color: cabeca.hovered ? Tema.pairar : "transparent" }
        contentItem: Item {}
        Item {
            anchors.fill: parent
            Label {
                anchors { left: parent.left; leftMargin: 4; right: seta.left; verticalCenter: parent.verticalCenter }
                text: secao.titulo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Icone {
                id: seta
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                nome: secao.aberta ? "acima" : "abaixo"
                cor: Tema.sobreSuperficieVariante
                lado: 14
            }
        }
    }
    Column {
        id: corpo
        visible: secao.aberta
        width: secao.width
        spacing: 4
    }
}
