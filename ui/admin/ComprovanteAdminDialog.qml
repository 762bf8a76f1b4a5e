import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// `_ComprovanteAdminDialog`: seven lines of the receipt; "Copiar recibo"
// puts its five-line text on the clipboard and closes.
DialogoVexora {
    id: dialogo
    objectName: "admin-comprovante"
    property var linhas: []
    property string textoDoRecibo: ""
    property AbaDaFichaAdmin aba: null
    title: Idioma.t("Comprovante e recibo")
    icone: "certo"
    corDoIcone: "#16A34A"
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(470, (Overlay.overlay ? Overlay.overlay.width : 470) - 32)
    focoInicial: fechar
    Column {
        width: parent ? parent.width : 0
        spacing: 16
        Repeater {
            model: dialogo.linhas
            delegate: Item {
                id: linhaDoRecibo
                required property var modelData
                width: parent ? parent.width : 0
                implicitHeight: Math.max(rotulo.implicitHeight, valor.implicitHeight)
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.rotulo + ": " + modelData.valor
                Label {
                    id: rotulo
                    width: parent.width * 0.45
                    text: linhaDoRecibo.modelData.rotulo
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.ignored: true
                }
                Label {
                    id: valor
                    anchors.right: parent.right
                    width: parent.width * 0.55
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: linhaDoRecibo.modelData.valor
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: fechar
            objectName: "admin-comprovante-fechar"
            text: Idioma.t("Fechar")
            highlighted: true
            onClicked: dialogo.close()
        }
        Botao {
            objectName: "admin-comprovante-copiar"
            text: Idioma.t("Copiar recibo")
            Accessible.name: Idioma.t("Copiar recibo")
            onClicked: {
                if (dialogo.aba) dialogo.aba.copiar(dialogo.textoDoRecibo)
                dialogo.close()
            }
        }
    }
}
