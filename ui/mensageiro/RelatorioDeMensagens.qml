import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The totals of the last 30 days of the inboxes the person owns: asked once
// as the card is made; zeros until (and, after a failure, for good).
Rectangle {
    id: cartao
    objectName: "mensagens-relatorio"
    implicitHeight: coluna.implicitHeight + 24
    radius: 12
    color: Tema.superficieAlta
    Accessible.role: Accessible.Grouping
    Accessible.name: Idioma.t("Últimos 30 dias")

    RelatorioDoMensageiro { id: vm }
    Component.onCompleted: vm.carregar()

    component Numero: Column {
        id: numero
        property string valor: ""
        property string rotulo: ""
        property string chave: ""
        width: linha.width / 4
        spacing: 2
        Label {
            objectName: numero.chave
            anchors.horizontalCenter: parent.horizontalCenter
            text: numero.valor
            textFormat: Text.PlainText
            font.family: Tema.familia
            font.bold: true
            font.pixelSize: Tema.tamanho(20)
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.StaticText
            Accessible.name: numero.valor + " " + numero.rotulo
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: numero.rotulo
            textFormat: Text.PlainText
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            color: Tema.sobreSuperficieVariante
            Accessible.ignored: true
        }
    }

    ColumnLayout {
        id: coluna
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 10
        Text {
            text: Idioma.t("Últimos 30 dias")
            textFormat: Text.PlainText
            font.family: Tema.familia
            font.bold: true
            font.pixelSize: Tema.tamanho(13)
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: linha
            Layout.fillWidth: true
            Numero { chave: "mensagens-relatorio-recebidas"; valor: vm.recebidas; rotulo: Idioma.t("recebidas") }
            Numero { chave: "mensagens-relatorio-enviadas"; valor: vm.enviadas; rotulo: Idioma.t("enviadas") }
            Numero { chave: "mensagens-relatorio-ia"; valor: vm.comIa; rotulo: Idioma.t("com a IA") }
            Numero { chave: "mensagens-relatorio-equipe"; valor: vm.pelaEquipe; rotulo: Idioma.t("pela equipe") }
        }
    }
}
