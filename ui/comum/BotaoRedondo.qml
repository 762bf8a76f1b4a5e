import QtQuick
import QtQuick.Controls

// A round button of the program (a floating action, an arrow over a view):
// the raised surface, or the accent when highlighted. It shows its text or,
// given icone, that icon of the program's set. A screen that gives it
// a colour of its own (a send or stop action, a button over a photo) sets
// palette.button and palette.buttonText. A screen reader presses it as a
// click does.
RoundButton {
    id: botao
    property string icone: ""
    property int ladoDoIcone: 18
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(14)
    palette.button: highlighted ? Tema.primaria : Tema.superficieAlta
    palette.buttonText: highlighted ? Tema.sobrePrimaria : Tema.sobreSuperficie
    Accessible.name: text
    Accessible.onPressAction: if (botao.enabled) botao.clicked()
    contentItem: Item {
        implicitWidth: botao.ladoDoIcone
        implicitHeight: botao.ladoDoIcone
        Icone {
            visible: botao.icone !== ""
            anchors.centerIn: parent
            nome: botao.icone
            lado: botao.ladoDoIcone
            cor: botao.palette.buttonText
            opacity: botao.enabled ? 1 : 0.5
        }
        Text {
            visible: botao.icone === ""
            anchors.fill: parent
            text: botao.text
            font: botao.font
            color: botao.palette.buttonText
            opacity: botao.enabled ? 1 : 0.5
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        implicitWidth: 36
        implicitHeight: 36
        radius: botao.radius
        readonly property color base: botao.palette.button
        color: botao.down ? Qt.darker(base, 1.15) : botao.hovered ? Qt.lighter(base, 1.08) : base
        opacity: botao.enabled ? 1 : 0.5
        border.width: botao.highlighted || base !== Tema.superficieAlta ? 0 : 1
        border.color: Tema.contornoVariante
    }
}
