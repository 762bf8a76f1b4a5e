import QtQuick
import Vexora.Comum
import Vexora.Equipe

// The window's host of sharing a chat: the root view loads it by address;
// the flow asks it for the picker and for a shared chat's people.
Item {
    id: hospede
    objectName: "compartilhar-na-raiz"
    width: 0
    height: 0
    Component.onCompleted: CompartilharNaTela.registrarHospede(hospede)

    Connections {
        target: CompartilharNaTela
        function onPedirEscolha(preferirEquipe: bool) { seletor.popup().abrir(false, preferirEquipe) }
        function onPedirPessoas(sala: var) { pessoas.popup().abrir(sala) }
    }
    SobDemanda {
        id: seletor
        sourceComponent: SeletorComQuem {
            onEscolhido: (destino) => CompartilharNaTela.responderEscolha(destino)
        }
    }
    SobDemanda {
        id: pessoas
        sourceComponent: PessoasDaConversa {
            onFechado: CompartilharNaTela.pessoasFechadas()
        }
    }
}
