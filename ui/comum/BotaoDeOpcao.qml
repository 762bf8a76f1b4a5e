import QtQuick
import QtQuick.Controls

// The program's radio button: a ring with the accent's dot when chosen.
RadioButton {
    id: opcao
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    padding: 4
    spacing: 8
    Accessible.name: text
    indicator: Rectangle {
        implicitWidth: Tema.caixaDeMarcar
        implicitHeight: Tema.caixaDeMarcar
        x: opcao.text ? (opcao.mirrored ? opcao.width - width - opcao.rightPadding : opcao.leftPadding)
                      : opcao.leftPadding + (opcao.availableWidth - width) / 2
        y: opcao.topPadding + (opcao.availableHeight - height) / 2
        radius: width / 2
        color: Tema.fundoDoCampo
        opacity: opcao.enabled ? 1 : 0.45
        border.width: opcao.visualFocus ? 2 : 1.5
        border.color: opcao.checked ? Tema.primaria : opcao.visualFocus ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
        Rectangle {
            anchors.centerIn: parent
            visible: opcao.checked
            width: parent.width / 2
            height: width
            radius: width / 2
            color: Tema.primaria
        }
    }
    contentItem: Text {
        leftPadding: opcao.indicator && !opcao.mirrored ? opcao.indicator.width + opcao.spacing : 0
        rightPadding: opcao.indicator && opcao.mirrored ? opcao.indicator.width + opcao.spacing : 0
        text: opcao.text
        font: opcao.font
        color: Tema.sobreSuperficie
        opacity: opcao.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
