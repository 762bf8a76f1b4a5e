import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One question of the Git panel: a text typed exactly as it is (possibly
// empty) on "Continuar", none on "Cancelar" or any other close.
DialogoVexora {
    id: pergunta
    objectName: "perguntaDoGit"
    property string rotulo: ""
    property int linhas: 1
    property var aoResponder: null
    property bool _respondida: false
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    anchors.centerIn: parent
    focoInicial: linhas > 1 ? area : campo
    closePolicy: Popup.CloseOnEscape
    // Gone at once: a question asked right after the last one must not
    // land in a dialog still fading out.
    exit: Transition {}

    function perguntar(titulo, rotulo, linhas, aoResponder) {
        pergunta.title = titulo
        pergunta.rotulo = rotulo
        pergunta.linhas = linhas || 1
        pergunta.aoResponder = aoResponder
        pergunta._respondida = false
        campo.text = ""
        area.text = ""
        open()
    }
    function _responder(valor) {
        if (_respondida) return
        _respondida = true
        const f = aoResponder
        aoResponder = null
        close()
        if (f) f(valor)
    }
    onAboutToHide: _responder(null)

    Column {
        width: pergunta.availableWidth
        spacing: 8
        Label { text: pergunta.rotulo; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
        CampoDeTexto {
            id: campo
            objectName: "campoDaPergunta"
            visible: pergunta.linhas <= 1
            width: parent.width
            placeholderText: pergunta.rotulo
            Accessible.name: pergunta.rotulo
            onAccepted: pergunta._responder(text)
        }
        AreaDeRolagem {
            visible: pergunta.linhas > 1
            width: parent.width
            height: Math.min(Math.max(area.implicitHeight, pergunta.linhas * 20 + 16), (pergunta.linhas + 2) * 20 + 16)
            AreaDeTexto {
                id: area
                objectName: "areaDaPergunta"
                wrapMode: TextArea.Wrap
                placeholderText: pergunta.rotulo
                Accessible.name: pergunta.rotulo
            }
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao { objectName: "continuarPergunta"; text: Idioma.t("Continuar"); highlighted: true; onClicked: pergunta._responder(pergunta.linhas > 1 ? area.text : campo.text) }
        Botao { objectName: "cancelarPergunta"; text: Idioma.t("Cancelar"); flat: true; onClicked: pergunta._responder(null) }
    }
}
