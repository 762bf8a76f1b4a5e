import QtQuick
import QtQuick.Controls

// The program's busy indicator: a quarter arc in the accent turning over a
// faint ring, readable on both themes (the toolkit's grey dots vanish in
// dark). Plain rectangles: no canvas to paint per frame.
BusyIndicator {
    id: giro
    property color cor: Tema.primaria
    padding: 2
    contentItem: Item {
        implicitWidth: 28
        implicitHeight: 28
        opacity: giro.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 160 } }
        // No ids inside: the content item is built when the control asks.
        Item {
            readonly property real lado: Math.min(parent.width, parent.height)
            readonly property real traco: Math.max(2, Math.round(lado / 9))
            anchors.centerIn: parent
            width: lado
            height: lado
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: parent.traco
                border.color: Tema.contornoVariante
            }
            // A quarter of a ring in the accent: the ring clipped to one corner.
            Item {
                readonly property Item roda: parent
                width: roda.width / 2
                height: roda.height / 2
                x: roda.width / 2
                clip: true
                Rectangle {
                    x: -width / 2
                    width: parent.roda.width
                    height: parent.roda.height
                    radius: width / 2
                    color: "transparent"
                    border.width: Math.max(2, Math.round(width / 9))
                    border.color: giro.cor
                }
            }
            RotationAnimator on rotation {
                running: giro.running && giro.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }
}
