import QtQuick
import QtQuick.Controls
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
            DialogoPergunta {
                parent: Overlay.overlay
                anchors.centerIn: Overlay.overlay
                idPergunta: vaga.idPergunta
                texto: vaga.texto
                opcoes: vaga.opcoes
                permiteOutra: vaga.permiteOutra
                Component.onCompleted: open()
            }
        }
    }
}
