import QtQuick
import QtQuick.Controls

// The program's scroll bar: a round thumb in the theme's secondary text
// colour, stronger under the pointer over a faint track, that fades out a
// moment after the scrolling stops (unless it is always on).
ScrollBar {
    id: barra
    readonly property bool sobre: interactive && (hovered || pressed)
    padding: 2
    // A thumb never shorter than 24 px, however long the content.
    minimumSize: Math.min(1, 24 / Math.max(1, orientation === Qt.Vertical ? height : width))
    contentItem: Rectangle {
        implicitWidth: barra.interactive ? 6 : 3
        implicitHeight: barra.interactive ? 6 : 3
        radius: Math.min(width, height) / 2
        color: barra.pressed ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
        opacity: 0
        states: State {
            name: "ativa"
            when: barra.policy === ScrollBar.AlwaysOn || (barra.active && barra.size < 1)
            PropertyChanges { barra.contentItem.opacity: barra.sobre ? 0.8 : 0.55 }
        }
        transitions: Transition {
            from: "ativa"
            SequentialAnimation {
                PauseAnimation { duration: 600 }
                NumberAnimation { target: barra.contentItem; property: "opacity"; to: 0; duration: 200 }
            }
        }
    }
    // The track shows only under the pointer, where the bar can be grabbed.
    background: Rectangle {
        implicitWidth: barra.interactive ? 10 : 3
        implicitHeight: barra.interactive ? 10 : 3
        radius: Math.min(width, height) / 2
        color: Tema.superficieAlta
        opacity: barra.sobre && barra.size < 1 ? 0.9 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
}
