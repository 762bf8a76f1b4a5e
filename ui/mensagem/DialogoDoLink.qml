import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// What a link of a message offers before it opens: the full address to
// check, copy or open in the browser. Centred in the item it is built in.
DialogoVexora {
    id: dialogo
    objectName: "link-acoes"
    property string endereco
    property string titulo
    readonly property string host: ServicosDaMensagem.hostDoLink(endereco)
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focoInicial: abrir
    anchors.centerIn: parent
    width: Math.max(260, Math.min(440, (parent ? parent.width : 480) - 40)) + 48
    title: titulo.trim().length > 0 && titulo.trim() !== endereco ? titulo.trim() : host
    Column {
        width: parent ? parent.width : 300
        spacing: 8
        Text { text: dialogo.host; font.pixelSize: 13; font.bold: true; color: Tema.sobreSuperficie }
        Rectangle {
            objectName: "link-acoes-url"
            width: parent.width
            height: url.implicitHeight + 16
            radius: 8
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.06)
            border.color: Tema.contornoVariante
            TextEdit {
                id: url
                x: 8; y: 8
                width: parent.width - 16
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                text: dialogo.endereco
                font.family: Tema.mono
                font.pixelSize: 12
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text { text: ServicosDaMensagem.t("Confira o endereço antes de abrir."); font.pixelSize: 12; color: Tema.sobreSuperficieVariante }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: abrir
            objectName: "link-acoes-abrir"
            icone: "abrirFora"
            text: ServicosDaMensagem.t("Abrir no navegador")
            highlighted: true
            focus: true
            Accessible.name: ServicosDaMensagem.t("Abrir no navegador")
            onClicked: { dialogo.close(); ServicosDaMensagem.escolherNoDialogoDoLink(dialogo.endereco, "abrir") }
        }
        Botao {
            objectName: "link-acoes-copiar"
            icone: "copiar"
            text: ServicosDaMensagem.t("Copiar link")
            Accessible.name: ServicosDaMensagem.t("Copiar link")
            onClicked: { dialogo.close(); ServicosDaMensagem.escolherNoDialogoDoLink(dialogo.endereco, "copiar") }
        }
        Botao {
            text: ServicosDaMensagem.t("Fechar")
            flat: true
            onClicked: dialogo.close()
        }
    }
}
