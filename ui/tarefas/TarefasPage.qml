import QtQuick
import Vexora.Comum
import Vexora.Tarefas

// The "Tarefas" page a notice opens: the tasks panel of every conversation.
Rectangle {
    id: pagina
    objectName: "TarefasPage"
    color: Tema.fundo
    Text {
        id: titulo
        objectName: "tituloDaPagina"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: Idioma.t("Tarefas")
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    TarefasPainel {
        anchors { left: parent.left; right: parent.right; top: titulo.bottom; bottom: parent.bottom; margins: 16; topMargin: 12 }
        global: true
        radius: 12
    }
}
