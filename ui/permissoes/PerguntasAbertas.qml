import QtQuick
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
            required property string aceitar
            required property string rotuloDoSempre
            // Built from its file, so that the dialog's type loads with the
            // first question rather than at start; a question never changes.
            Loader {
                Component.onCompleted: setSource("DialogoDeAutorizacao.qml", {
                    idPergunta: vaga.idPergunta,
                    title: Idioma.t(vaga.titulo),
                    porta: vaga.porta,
                    texto: vaga.texto,
                    nota: vaga.nota,
                    ofereceSempre: vaga.ofereceSempre,
                    incomum: vaga.incomum,
                    aceitar: vaga.aceitar,
                    rotuloDoSempre: vaga.rotuloDoSempre
                })
                onLoaded: (item as DialogoVexora).open()
            }
        }
    }
}
