import QtQuick
import QtQuick.Controls

// A progress bar in the theme's colours. It eases from one value to the
// next, but the first value it gets shows at once: a job already at 42 %
// is never drawn empty.
ProgressBar {
    id: barra
    property color cor: Tema.primaria
    Behavior on value { enabled: barra.value > 0; NumberAnimation { duration: 900; easing.type: Easing.OutCubic } }
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 6
        radius: 3
        color: Tema.superficieAlta
        border.width: Tema.escuro ? 0 : 1
        border.color: Tema.contornoVariante
    }
    contentItem: Item {
        implicitWidth: 200
        implicitHeight: 6
        clip: true
        Rectangle {
            width: barra.indeterminate ? barra.availableWidth * 0.3 : barra.visualPosition * barra.availableWidth
            height: barra.availableHeight
            radius: 3
            color: barra.cor
            XAnimator on x {
                running: barra.indeterminate && barra.visible
                from: -barra.availableWidth * 0.3
                to: barra.availableWidth
                duration: 1300
                loops: Animation.Infinite
            }
        }
    }
}
