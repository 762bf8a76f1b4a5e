import QtQuick
import Vexora.Comum
import Vexora.Area

// The side panel's header: its kind, its title and the close button.
Rectangle {
    id: cabecalho
    objectName: "cabecalhoDoPainel"
    property string painel: AreaTrabalho.painelAtual
    height: 38
    color: Tema.superficie
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
    Row {
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 8
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: IconesDosPaineis.de(cabecalho.painel)
            cor: Tema.sobreSuperficieVariante
            lado: 16
        }
        Text {
            objectName: "tituloDoPainel"
            anchors.verticalCenter: parent.verticalCenter
            text: AreaTrabalho.tituloDe(cabecalho.painel)
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    BotaoDeFerramenta {
        objectName: "fecharPainel"
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        icone: "fechar"
        dica: Idioma.t("Fechar painel")
        Accessible.name: Idioma.t("Fechar painel")
        onClicked: AreaTrabalho.abrirPainelEm(AreaTrabalho.painelAtual)
    }
}
