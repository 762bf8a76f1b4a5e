import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vexora.Comum

// The window's focus ring, over every page and popup: the accent with a thin
// halo of the page colour, so that it shows on the accent button too, in
// both themes.
Item {
    id: camada
    objectName: "focoDaJanela"
    parent: Overlay.overlay
    z: 1000000
    TecladoDaJanela {
        id: teclado
        objectName: "tecladoDaJanela"
        janela: camada.Window.window
    }
    Rectangle {
        objectName: "anelDeFoco"
        visible: teclado.mostrarAnel
        x: teclado.x - 3
        y: teclado.y - 3
        width: teclado.largura + 6
        height: teclado.altura + 6
        radius: teclado.raio + 3
        color: "transparent"
        border.width: 2
        border.color: Tema.primaria
        Rectangle {
            anchors.fill: parent
            anchors.margins: -1
            radius: parent.radius + 1
            color: "transparent"
            border.width: 1
            border.color: Tema.fundo
        }
    }
}
