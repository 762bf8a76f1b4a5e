import QtQuick
import Vexora.Zade

// The work block under an answer: its plan, task card and edits card.
Column {
    id: bloco
    property ModeloDoTrabalho trabalho
    signal aviso(string texto, bool erro)
    objectName: "blocos-de-execucao"
    spacing: 6
    CartaoDePlano {
        visible: bloco.trabalho !== null && bloco.trabalho.plano.length > 0
        width: bloco.width
        passos: bloco.trabalho ? bloco.trabalho.plano : []
        feitos: bloco.trabalho ? bloco.trabalho.planoFeitos : 0
    }
    Loader {
        active: bloco.trabalho !== null && bloco.trabalho.temTarefa
        visible: active
        width: bloco.width
        sourceComponent: Component {
            CartaoDeTarefa {
                width: bloco.width
                trabalho: bloco.trabalho
                onAviso: (texto, erro) => bloco.aviso(texto, erro)
            }
        }
    }
    Loader {
        active: bloco.trabalho !== null && bloco.trabalho.edicoes.length > 0
        visible: active
        width: bloco.width
        sourceComponent: Component { CartaoDeEdicoes { width: bloco.width; trabalho: bloco.trabalho } }
    }
}
