import QtQuick
import QtQuick.Controls

// The program's slider: a thin track filled with the accent up to a round handle.
Slider {
    id: deslizante
    padding: 6
    background: Rectangle {
        x: deslizante.leftPadding + (deslizante.horizontal ? 0 : (deslizante.availableWidth - width) / 2)
        y: deslizante.topPadding + (deslizante.horizontal ? (deslizante.availableHeight - height) / 2 : 0)
        implicitWidth: deslizante.horizontal ? 160 : Tema.alturaDoDeslizante
        implicitHeight: deslizante.horizontal ? Tema.alturaDoDeslizante : 160
        width: deslizante.horizontal ? deslizante.availableWidth : implicitWidth
        height: deslizante.horizontal ? implicitHeight : deslizante.availableHeight
        radius: Tema.alturaDoDeslizante / 2
        color: Tema.trilhoDesligado
        opacity: deslizante.enabled ? 1 : 0.45
        Rectangle {
            y: deslizante.horizontal ? 0 : deslizante.visualPosition * parent.height
            width: deslizante.horizontal ? deslizante.position * parent.width : parent.width
            height: deslizante.horizontal ? parent.height : deslizante.position * parent.height
            radius: parent.radius
            color: Tema.primaria
        }
    }
    handle: Rectangle {
        x: deslizante.leftPadding + (deslizante.horizontal ? deslizante.visualPosition * (deslizante.availableWidth - width)
                                                           : (deslizante.availableWidth - width) / 2)
        y: deslizante.topPadding + (deslizante.horizontal ? (deslizante.availableHeight - height) / 2
                                                          : deslizante.visualPosition * (deslizante.availableHeight - height))
        implicitWidth: Tema.pinoDoDeslizante
        implicitHeight: Tema.pinoDoDeslizante
        radius: width / 2
        color: deslizante.pressed ? Qt.darker(Tema.primaria, 1.1) : Tema.primaria
        border.width: deslizante.visualFocus ? 2 : 0
        border.color: Tema.sobreSuperficie
        opacity: deslizante.enabled ? 1 : 0.45
    }
}
