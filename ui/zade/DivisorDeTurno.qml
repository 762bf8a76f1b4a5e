import QtQuick
import Vexora.Comum

// A plain rule between the end of an answer and the next question.
Item {
    implicitHeight: visible ? 36.7 : 0
    height: implicitHeight
    Accessible.ignored: true
    Rectangle {
        x: 16
        width: parent.width - 32
        y: 18
        height: 0.7
        color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.55)
    }
}
