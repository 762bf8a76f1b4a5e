import QtQuick
import QtQuick.Controls
import Vexora.Comum

// In place of the tree when the project's folder cannot be listed.
Item {
    id: vazio
    objectName: "estadoVazioDoPainel"
    property bool remoto: false
    property string detalhe
    signal tentar()
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 380)
        spacing: 8
        Icone {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: vazio.remoto ? "nuvemFora" : "semPasta"
            cor: Tema.sobreSuperficieVariante
            opacity: 0.55
            lado: 32
        }
        Text {
            objectName: "tituloDoEstadoVazio"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: vazio.remoto ? Idioma.t("Sem sessão neste servidor") : Idioma.t("Não deu para abrir a pasta")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            objectName: "detalheDoEstadoVazio"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: vazio.detalhe
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Botao {
            objectName: "tentarDeNovo"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            icone: "atualizar"
            text: Idioma.t("Tentar de novo")
            Accessible.name: Idioma.t("Tentar de novo")
            onClicked: vazio.tentar()
        }
    }
}
