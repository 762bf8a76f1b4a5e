import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A yes-or-no question: only the filled button answers yes; "Cancelar",
// Escape or any other close answers no.
DialogoVexora {
    id: confirmacao
    objectName: "confirmacaoDaRevisao"
    property string texto: ""
    property string rotuloDoSim: Idioma.t("Confirmar")
    property var aoResponder: null
    property bool _respondida: false
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    anchors.centerIn: parent
    focoInicial: nao
    closePolicy: Popup.CloseOnEscape
    // Gone at once: a question asked right after the last one must not
    // land in a dialog still fading out.
    exit: Transition {}

    function perguntar(titulo, texto, aoResponder) {
        confirmacao.title = titulo
        confirmacao.texto = texto
        confirmacao.aoResponder = aoResponder
        confirmacao._respondida = false
        open()
    }
    function _responder(sim) {
        if (_respondida) return
        _respondida = true
        const f = aoResponder
        aoResponder = null
        close()
        if (f) f(sim)
    }
    // At once, not after the closing transition, which may end after the
    // next question was asked.
    onAboutToHide: _responder(false)

    contentItem: Label {
        objectName: "textoDaConfirmacao"
        text: confirmacao.texto
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao { objectName: "confirmarSim"; text: confirmacao.rotuloDoSim; highlighted: true; onClicked: confirmacao._responder(true) }
        Botao { id: nao; objectName: "confirmarNao"; text: Idioma.t("Cancelar"); flat: true; onClicked: confirmacao._responder(false) }
    }
}
