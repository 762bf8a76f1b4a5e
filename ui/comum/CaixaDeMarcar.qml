import QtQuick
import QtQuick.Controls

// The program's check box: a rounded square, filled with the accent and a
// tick when checked, a bar when partly; in the theme's sizes.
CheckBox {
    id: caixa
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    padding: 4
    spacing: 8
    Accessible.name: text
    indicator: Rectangle {
        implicitWidth: Tema.caixaDeMarcar
        implicitHeight: Tema.caixaDeMarcar
        x: caixa.text ? (caixa.mirrored ? caixa.width - width - caixa.rightPadding : caixa.leftPadding)
                      : caixa.leftPadding + (caixa.availableWidth - width) / 2
        y: caixa.topPadding + (caixa.availableHeight - height) / 2
        radius: Tema.raioDaCaixa
        readonly property bool cheia: caixa.checkState !== Qt.Unchecked
        color: cheia ? Tema.primaria : Tema.fundoDoCampo
        opacity: caixa.enabled ? 1 : 0.45
        border.width: caixa.visualFocus ? 2 : cheia ? 0 : 1.5
        border.color: caixa.visualFocus ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
        Icone {
            anchors.centerIn: parent
            visible: caixa.checkState === Qt.Checked
            nome: "marca"
            cor: Tema.sobrePrimaria
            lado: parent.width - 4
        }
        Rectangle {
            anchors.centerIn: parent
            visible: caixa.checkState === Qt.PartiallyChecked
            width: parent.width - 8
            height: 2
            radius: 1
            color: Tema.sobrePrimaria
        }
    }
    contentItem: Text {
        leftPadding: caixa.indicator && !caixa.mirrored ? caixa.indicator.width + caixa.spacing : 0
        rightPadding: caixa.indicator && caixa.mirrored ? caixa.indicator.width + caixa.spacing : 0
        text: caixa.text
        font: caixa.font
        color: Tema.sobreSuperficie
        opacity: caixa.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
