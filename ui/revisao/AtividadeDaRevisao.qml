import QtQuick
import QtQuick.Controls
import Vexora.Comum

// Every action of the turn in the order it ran, collapsed at first: its
// outcome, label and tool, and when opened its detail and output.
ListView {
    id: atividade
    objectName: "atividadeDaRevisao"
    property var revisao: null
    clip: true
    spacing: 8
    model: revisao ? revisao.atividade : []
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: Idioma.t("Atividade")
    delegate: Rectangle {
        id: cartao
        required property var modelData
        required property int index
        property bool aberto: false
        objectName: "acao-" + index
        width: ListView.view.width
        implicitHeight: coluna.implicitHeight + 16
        radius: 12
        color: "transparent"
        border.color: Tema.contornoVariante
        Column {
            id: coluna
            x: 8; y: 8
            width: parent.width - 16
            spacing: 6
            LinhaVexora {
                objectName: "abrirAcao"
                width: parent.width
                Accessible.name: (cartao.modelData.ok ? Idioma.t("Concluída") : Idioma.t("Falhou")) + ": " + cartao.modelData.rotulo + ", " + cartao.modelData.ferramenta
                Accessible.onPressAction: clicked()
                onClicked: cartao.aberto = !cartao.aberto
                contentItem: Row {
                    spacing: 10
                    Icone { nome: cartao.modelData.ok ? "certo" : "aviso"; cor: cartao.modelData.ok ? Tema.primaria : Tema.erro; lado: 18 }
                    Column {
                        Label { text: cartao.modelData.rotulo; color: Tema.sobreSuperficie; textFormat: Text.PlainText; Accessible.ignored: true }
                        Label { text: cartao.modelData.ferramenta; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); textFormat: Text.PlainText; Accessible.ignored: true }
                    }
                }
            }
            TextEdit {
                objectName: "detalheDaAcao"
                visible: cartao.aberto && text !== ""
                width: parent.width
                text: cartao.modelData.detalhe
                readOnly: true; selectByMouse: true; wrapMode: TextEdit.WrapAnywhere; textFormat: TextEdit.PlainText
                font.family: Tema.mono; font.pixelSize: Tema.tamanho(12); color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText; Accessible.name: text
            }
            TextEdit {
                objectName: "saidaDaAcao"
                visible: cartao.aberto && text !== ""
                width: parent.width
                text: cartao.modelData.saida
                readOnly: true; selectByMouse: true; wrapMode: TextEdit.WrapAnywhere; textFormat: TextEdit.PlainText
                font.family: Tema.mono; font.pixelSize: Tema.tamanho(11); color: Tema.sobreSuperficieVariante
                Accessible.role: Accessible.StaticText; Accessible.name: text
            }
        }
    }
}
