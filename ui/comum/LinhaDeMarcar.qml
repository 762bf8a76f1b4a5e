import QtQuick
import QtQuick.Controls

// A row of a list that is checked on and off: the check box of the theme
// at its end, the row lit under the pointer.
CheckDelegate {
    id: linha
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    palette.text: Tema.sobreSuperficie
    palette.windowText: Tema.sobreSuperficie
    Accessible.name: text
    indicator: Rectangle {
        implicitWidth: Tema.caixaDeMarcar
        implicitHeight: Tema.caixaDeMarcar
        x: linha.mirrored ? linha.leftPadding : linha.width - width - linha.rightPadding
        y: linha.topPadding + (linha.availableHeight - height) / 2
        radius: Tema.raioDaCaixa
        readonly property bool cheia: linha.checkState !== Qt.Unchecked
        color: cheia ? Tema.primaria : Tema.fundoDoCampo
        opacity: linha.enabled ? 1 : 0.45
        border.width: linha.visualFocus ? 2 : cheia ? 0 : 1.5
        border.color: linha.visualFocus ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
        Icone {
            anchors.centerIn: parent
            visible: linha.checkState === Qt.Checked
            nome: "marca"
            cor: Tema.sobrePrimaria
            lado: parent.width - 4
        }
        Rectangle {
            anchors.centerIn: parent
            visible: linha.checkState === Qt.PartiallyChecked
            width: parent.width - 8
            height: 2
            radius: 1
            color: Tema.sobrePrimaria
        }
    }
    contentItem: Text {
        rightPadding: linha.indicator && !linha.mirrored ? linha.indicator.width + linha.spacing : 0
        leftPadding: linha.indicator && linha.mirrored ? linha.indicator.width + linha.spacing : 0
        text: linha.text
        font: linha.font
        color: Tema.sobreSuperficie
        opacity: linha.enabled ? 1 : 0.5
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    background: Rectangle {
        implicitHeight: 40
        color: linha.down ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
    }
}
