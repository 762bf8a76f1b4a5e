import QtQuick
import QtQuick.Controls

// The program's switch: a round pill, the accent when on, in the theme's
// sizes. A screen reader toggles it as a click does.
Switch {
    id: chave
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    padding: 4
    spacing: 10
    Accessible.name: text
    Accessible.onPressAction: {
        chave.toggle()
        chave.toggled()
    }
    indicator: Rectangle {
        implicitWidth: Tema.larguraDoInterruptor
        implicitHeight: Tema.alturaDoInterruptor
        x: chave.text ? (chave.mirrored ? chave.width - width - chave.rightPadding : chave.leftPadding)
                      : chave.leftPadding + (chave.availableWidth - width) / 2
        y: chave.topPadding + (chave.availableHeight - height) / 2
        radius: height / 2
        color: chave.checked ? Tema.primaria : Tema.trilhoDesligado
        opacity: chave.enabled ? 1 : 0.45
        border.width: chave.visualFocus ? 2 : 0
        border.color: Tema.sobreSuperficie
        Rectangle {
            readonly property real folga: (parent.height - height) / 2
            x: folga + chave.visualPosition * (parent.width - width - 2 * folga)
            y: folga
            width: Tema.pinoDoInterruptor
            height: Tema.pinoDoInterruptor
            radius: height / 2
            color: chave.checked ? Tema.sobrePrimaria : Tema.pino
            Behavior on x {
                enabled: !chave.down
                NumberAnimation { duration: 120 }
            }
        }
    }
    contentItem: Text {
        leftPadding: chave.indicator && !chave.mirrored ? chave.indicator.width + chave.spacing : 0
        rightPadding: chave.indicator && chave.mirrored ? chave.indicator.width + chave.spacing : 0
        text: chave.text
        font: chave.font
        color: Tema.sobreSuperficie
        opacity: chave.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
