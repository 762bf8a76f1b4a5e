import QtQuick
import Vexora.Comum
import Vexora.Extensoes

// "Automações": every automation of every conversation; new ones go to the
// conversation open in the main window.
Rectangle {
    id: pagina
    objectName: "AutomacoesPage"
    color: Tema.fundo
    Text {
        id: titulo
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: Idioma.t("Automações")
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Miolo {
        larguraMaxima: 880
        anchors { left: parent.left; right: parent.right; top: titulo.bottom; bottom: parent.bottom; topMargin: 8 }
        AutomacoesPainel {
            anchors.fill: parent
            mostrarTodas: true
        }
    }
}
