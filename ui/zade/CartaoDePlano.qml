import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The steps of the answer's last plan, with how many are done.
Rectangle {
    id: cartao
    property var passos: []
    property int feitos: 0
    objectName: "cartao-plano"
    implicitHeight: coluna.implicitHeight + 16
    radius: 10
    color: "transparent"
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.Grouping
    Accessible.name: Idioma.t("Plano") + " " + feitos + "/" + passos.length
    Column {
        id: coluna
        x: 12; y: 8
        width: parent.width - 24
        spacing: 4
        Item {
            width: parent.width
            height: 22
            Row {
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Icone { nome: "tarefas"; cor: Tema.primaria; lado: 16; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: Idioma.t("Plano")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.DemiBold
                }
            }
            Label {
                objectName: "contagemDoPlano"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: cartao.feitos + "/" + cartao.passos.length
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
        }
        Repeater {
            model: cartao.passos
            delegate: Row {
                id: passo
                required property var modelData
                width: coluna.width
                spacing: 8
                readonly property string estado: modelData.estado
                Icone {
                    width: 16
                    nome: passo.estado === "feito" ? "certo" : passo.estado === "fazendo" ? "reproduzir" : "circulo"
                    cor: passo.estado === "feito" ? Tema.primaria : passo.estado === "fazendo" ? Tema.aviso
                         : Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.45)
                    lado: 15
                }
                Label {
                    width: coluna.width - 24
                    text: passo.modelData.texto
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    opacity: passo.estado === "feito" ? 0.7 : 1
                    font.strikeout: passo.estado === "feito"
                    font.weight: passo.estado === "fazendo" ? Font.DemiBold : Font.Normal
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                }
            }
        }
    }
}
