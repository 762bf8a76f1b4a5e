import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The panel's questions: unsaved changes, moving to the trash, starting a
// run. Closing it any other way answers no.
DialogoVexora {
    id: dialogo
    objectName: "perguntaDoPainel"
    property EstadoDoProjetoPainel estado
    property string pedido
    property var dados: ({})
    property bool _respondido: false
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 40 : 460)
    closePolicy: Popup.CloseOnEscape
    title: pedido === "descartar" ? Idioma.t("Alterações não salvas")
         : pedido === "excluir" ? Idioma.t("Excluir") + " \u201C" + (dados.nome || "") + "\u201D?"
         : (dados.titulo || "")
    focoInicial: nao
    function perguntar(p, d) {
        pedido = p
        dados = d
        _respondido = false
        open()
    }
    function responder(sim) {
        if (_respondido) return
        _respondido = true
        close()
        estado.responder(pedido, sim)
    }
    onClosed: responder(false)
    Column {
        width: dialogo.availableWidth
        spacing: 16
        Label {
            width: parent.width
            visible: dialogo.pedido !== "executar"
            wrapMode: Text.Wrap
            text: dialogo.pedido === "descartar" ? Idioma.t("Salvar ou descartar antes de fechar o arquivo.")
                : Idioma.t("O item sairá da árvore e irá para a lixeira recuperável do projeto. A pasta raiz nunca é alterada.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AreaDeTexto {
            objectName: "comandoDaPergunta"
            width: parent.width
            visible: dialogo.pedido === "executar"
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: dialogo.dados.comando || ""
            font.family: Tema.mono
            font.pixelSize: Tema.tamanho(12)
            color: Tema.sobreSuperficie
            Accessible.name: Idioma.t("Comando")
            background: Rectangle { radius: 8; color: Tema.superficieAlta }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Botao {
                id: nao
                objectName: "perguntaNao"
                text: dialogo.pedido === "descartar" ? Idioma.t("Continuar editando") : Idioma.t("Cancelar")
                onClicked: dialogo.responder(false)
            }
            Botao {
                objectName: "perguntaSim"
                highlighted: true
                perigo: dialogo.pedido === "descartar"
                text: dialogo.pedido === "descartar" ? Idioma.t("Descartar")
                    : dialogo.pedido === "excluir" ? Idioma.t("Mover para a lixeira")
                    : (dialogo.dados.botao || "")
                onClicked: dialogo.responder(true)
            }
        }
    }
}
