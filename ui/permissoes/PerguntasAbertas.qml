import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Permissoes

// Every open question of the gates over the window, the newest on top.
Item {
    id: perguntas
    objectName: "PerguntasAbertas"
    Repeater {
        model: PedidosDeAutorizacao
        delegate: Item {
            id: vaga
            required property int idPergunta
            required property string titulo
            required property string porta
            required property string texto
            required property string nota
            required property bool ofereceSempre
            required property bool incomum
            DialogoDeAutorizacao {
                parent: Overlay.overlay
                anchors.centerIn: Overlay.overlay
                idPergunta: vaga.idPergunta
                title: Idioma.t(vaga.titulo)
                porta: vaga.porta
                texto: vaga.texto
                nota: vaga.nota
                ofereceSempre: vaga.ofereceSempre
                incomum: vaga.incomum
                Component.onCompleted: open()
            }
        }
    }
}
