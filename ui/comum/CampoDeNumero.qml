import QtQuick
import QtQuick.Controls

// A number typed or stepped: the field of the theme between a minus and a
// plus.
SpinBox {
    id: caixa
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    palette.text: Tema.sobreSuperficie
    palette.base: Tema.fundoDoCampo
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.highlight: Tema.selecao
    palette.highlightedText: Tema.sobreSuperficie
    palette.mid: Tema.bordaDoCampo
    palette.light: Tema.foco
    implicitHeight: Tema.alturaDoCampo
    topPadding: 0
    bottomPadding: 0
    background: Rectangle {
        implicitWidth: 120
        implicitHeight: Tema.alturaDoCampo
        radius: Tema.raioDoBotao
        color: Tema.fundoDoCampo
        opacity: caixa.enabled ? 1 : 0.6
        border.width: caixa.activeFocus ? 2 : 1
        border.color: caixa.activeFocus ? Tema.primaria : Tema.bordaDoCampo
    }
    up.indicator: Rectangle {
        x: caixa.mirrored ? 0 : caixa.width - width
        height: caixa.height
        implicitWidth: 32
        implicitHeight: Tema.alturaDoCampo
        radius: Tema.raioDoBotao
        color: caixa.up.pressed ? Tema.foco : caixa.up.hovered ? Tema.pairar : "transparent"
        Icone { anchors.centerIn: parent; nome: "somar"; lado: 14; cor: Tema.sobreSuperficieVariante }
    }
    down.indicator: Rectangle {
        x: caixa.mirrored ? caixa.width - width : 0
        height: caixa.height
        implicitWidth: 32
        implicitHeight: Tema.alturaDoCampo
        radius: Tema.raioDoBotao
        color: caixa.down.pressed ? Tema.foco : caixa.down.hovered ? Tema.pairar : "transparent"
        Icone { anchors.centerIn: parent; nome: "minimizar"; lado: 14; cor: Tema.sobreSuperficieVariante }
    }
}
