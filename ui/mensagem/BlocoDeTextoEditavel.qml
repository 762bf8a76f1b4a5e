import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// Text meant to be reused word for word: read, copy, edit in place, undo
// and redo saved edits (`_BlocoDeTextoEditavel`).
Rectangle {
    id: raiz
    property alias texto: estado.textoDoBloco
    property alias mensagem: estado.mensagem
    property alias ocorrencia: estado.ocorrencia
    objectName: "bloco-texto-editavel"
    radius: 12
    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.04)
    border.color: Tema.contornoVariante
    implicitHeight: coluna.implicitHeight + 20
    ModeloDoBlocoEditavel { id: estado }
    // Focus goes to the field after the frame that shows it.
    Timer { id: focarCampo; interval: 0; onTriggered: if (campo.visible) campo.forceActiveFocus() }
    Column {
        id: coluna
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 6
        Row {
            width: parent.width
            spacing: 4
            Botao {
                objectName: "salvar-bloco-texto"
                visible: estado.editando
                enabled: !estado.salvando
                highlighted: true
                text: estado.salvando ? "…" : ServicosDaMensagem.t("Salvar")
                Accessible.name: ServicosDaMensagem.t("Salvar")
                onClicked: estado.salvar(campo.text)
            }
            Botao {
                visible: estado.editando
                enabled: !estado.salvando
                flat: true
                text: ServicosDaMensagem.t("Cancelar")
                onClicked: { campo.text = estado.texto; estado.cancelarEdicao() }
            }
            Botao {
                objectName: "editar-bloco-texto"
                visible: !estado.editando && estado.podeEditar
                flat: true
                icone: "lapis"
                text: ServicosDaMensagem.t("Editar")
                Accessible.name: ServicosDaMensagem.t("Editar")
                onClicked: {
                    campo.text = estado.texto
                    estado.comecarEdicao()
                    campo.cursorPosition = campo.text.length
                    focarCampo.start()
                }
            }
            Item { width: Math.max(0, parent.width - 260); height: 1 }
            BotaoDeIcone {
                objectName: "desfazer-bloco-texto"
                visible: !estado.editando && estado.podeEditar
                enabled: estado.podeDesfazer
                icone: "desfazer"
                rotulo: ServicosDaMensagem.t("Desfazer")
                onClicked: estado.desfazer()
            }
            BotaoDeIcone {
                objectName: "refazer-bloco-texto"
                visible: !estado.editando && estado.podeEditar
                enabled: estado.podeRefazer
                icone: "refazer"
                rotulo: ServicosDaMensagem.t("Refazer")
                onClicked: estado.refazer()
            }
            BotaoDeIcone {
                objectName: "copiar-bloco-texto"
                icone: "copiar"
                rotulo: ServicosDaMensagem.t("Copiar texto")
                onClicked: estado.copiar(campo.text)
            }
        }
        AreaDeTexto {
            id: campo
            objectName: "campo-bloco-texto"
            visible: estado.editando
            width: parent.width
            wrapMode: TextEdit.Wrap
            background: null
            font.pixelSize: 15
            color: Tema.sobreSuperficie
            height: Math.min(Math.max(estado.linhasDoCampo(text), 3), 14) * 15 * 1.55 + 16
            Accessible.name: ServicosDaMensagem.t("Texto do bloco")
        }
        TextEdit {
            visible: !estado.editando
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: estado.texto
            color: Tema.sobreSuperficie
            font.pixelSize: 15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
