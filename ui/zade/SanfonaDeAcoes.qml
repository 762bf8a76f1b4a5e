import QtQuick
import Vexora.Zade

// The work block under an answer: its plan, task card, delivery and edits
// card.
Column {
    id: bloco
    property ModeloDoTrabalho trabalho
    signal aviso(string texto, bool erro)
    objectName: "blocos-de-execucao"
    spacing: 6
    readonly property var _entrega: trabalho ? trabalho.entrega : ({})
    // The cards' bars (an undo's answer, a folder that is gone) are the page's.
    Connections {
        target: bloco.trabalho
        function onAviso(texto: string, erro: bool) { bloco.aviso(texto, erro) }
    }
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
            }
        }
    }
    Loader {
        active: bloco._entrega.mostrar === true
        visible: active
        width: bloco.width
        sourceComponent: Component { AcoesDaEntrega { width: bloco.width; trabalho: bloco.trabalho } }
    }
    Loader {
        active: bloco.trabalho !== null && bloco.trabalho.edicoes.length > 0
        visible: active
        width: bloco.width
        sourceComponent: Component { CartaoDeEdicoes { width: bloco.width; trabalho: bloco.trabalho } }
    }
}
