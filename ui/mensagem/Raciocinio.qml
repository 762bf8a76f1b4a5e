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
        objectName: "cabecalhoDoRaciocinio"
        text: "💡 " + ServicosDaMensagem.t("raciocínio") + (raiz.aberto ? "  ▴" : "  ▾")
        font.pixelSize: 12
        Accessible.name: ServicosDaMensagem.t("raciocínio")
        onClicked: raiz.aberto = !raiz.aberto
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
