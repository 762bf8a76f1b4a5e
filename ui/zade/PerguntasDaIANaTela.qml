import QtQuick
import Vexora.Comum
import Vexora.Zade

// The agent's question over whatever page is shown; the next one waits for
// this one to close.
Item {
    objectName: "PerguntasDaIANaTela"
    Repeater {
        model: PerguntasDaIA
        delegate: Item {
            id: vaga
            required property int idPergunta
            required property string texto
            required property var opcoes
            required property bool permiteOutra
            // Built from its file, so that the dialog's type loads with the
            // first question rather than at start; a question never changes.
            Loader {
                Component.onCompleted: setSource("DialogoPergunta.qml", {
                    idPergunta: vaga.idPergunta,
                    texto: vaga.texto,
                    opcoes: vaga.opcoes,
                    permiteOutra: vaga.permiteOutra
                })
                onLoaded: (item as DialogoVexora).open()
            }
        }
    }
}
