import QtQuick
import Vexora.Comum
import Vexora.Extensoes

// "Desconectar …?": what the assistant loses, and the answer.
PerguntaDaConexao {
    id: d
    objectName: "conexao-confirmar"
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    focoInicial: botaoCancelar

    function abrir(v, titulo, texto) {
        title = titulo
        corpo.text = texto
        abrirPergunta(v)
    }

    Texto { id: corpo; width: d.availableWidth }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "conexao-confirmar-sim"
            text: Idioma.t("Desconectar")
            highlighted: true
            perigo: true
            onClicked: d.responder(true)
        }
        Botao {
            id: botaoCancelar
            objectName: "conexao-confirmar-nao"
            text: Idioma.t("Cancelar")
            onClicked: d.responder(false)
        }
    }
}
