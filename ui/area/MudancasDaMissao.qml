import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The files the agent's task changed, above the tree; a removed one is
// struck through and cannot be opened.
Column {
    id: secao
    objectName: "mudancasDaMissao"
    property EstadoDoProjetoPainel estado: PainelVazio.estado
    LinhaDeBotao {
        id: cabeca
        objectName: "cabecaDasMudancas"
        width: parent.width
        height: 30
        Accessible.name: Idioma.t("Mudanças desta tarefa") + ", " + secao.estado.mudancas.length
        onClicked: secao.estado.mudancasAbertas = !secao.estado.mudancasAbertas
        contentItem: Item {
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: secao.estado.mudancasAbertas ? "aberto" : "fechado"
                    cor: Tema.sobreSuperficieVariante
                    lado: 12
                }
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "ramo"
                    cor: Tema.sobreSuperficie
                    lado: 14
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 42
                text: Idioma.t("Mudanças desta tarefa")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.DemiBold
            }
            Label {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: String(secao.estado.mudancas.length)
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
        }
    }
    Repeater {
        model: secao.estado.mudancasAbertas ? secao.estado.mudancas : []
        delegate: LinhaVexora {
            id: mudanca
            required property var modelData
            required property int index
            readonly property bool removida: modelData.letra === "D"
            objectName: "mudanca-" + index
            width: secao.width
            height: 28
            enabled: !removida
            Accessible.name: modelData.caminho + ", " + (removida ? Idioma.t("removido") : modelData.letra === "A" ? Idioma.t("adicionado") : Idioma.t("modificado"))
            Accessible.onPressAction: clicked()
            onClicked: secao.estado.abrirMudanca(index)
            contentItem: Row {
                spacing: 8
                SeloDaMudanca { letra: mudanca.modelData.letra; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: mudanca.width - 50
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: mudanca.modelData.caminho
                    font.family: Tema.mono
                    font.pixelSize: Tema.tamanho(11.5)
                    font.strikeout: mudanca.removida
                    color: mudanca.removida ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
                }
            }
        }
    }
    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
}
