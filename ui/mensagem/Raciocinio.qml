import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// The collapsible reasoning under a final answer; starts closed.
Column {
    id: raiz
    property string texto
    property bool aberto: false
    objectName: "raciocinio"
    spacing: 6
    BotaoDeFerramenta {
        id: cabecalho
        objectName: "cabecalhoDoRaciocinio"
        text: ServicosDaMensagem.t("raciocínio")
        font.pixelSize: 12
        Accessible.name: text
        onClicked: raiz.aberto = !raiz.aberto
        contentItem: Row {
            spacing: 5
            Icone { anchors.verticalCenter: parent.verticalCenter; nome: "lampada"; cor: cabecalho.palette.buttonText; lado: 14 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: cabecalho.text
                font: cabecalho.font
                color: cabecalho.palette.buttonText
                Accessible.ignored: true
            }
            Icone { anchors.verticalCenter: parent.verticalCenter; nome: raiz.aberto ? "acima" : "abaixo"; cor: cabecalho.palette.buttonText; lado: 14 }
        }
    }
    Row {
        visible: raiz.aberto
        width: raiz.width
        spacing: 10
        Rectangle { width: 2; height: corpo.height; color: Tema.contornoVariante }
        TextEdit {
            id: corpo
            objectName: "corpoDoRaciocinio"
            width: raiz.width - 12
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: raiz.texto
            font.pixelSize: 12
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
