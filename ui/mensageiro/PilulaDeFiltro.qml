import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A filter pill of the inbox: bold on a tint of its colour when selected,
// its counter after the label when above 0.
// One of the strip at a time: a radio button, so that a screen reader
// hears which one is chosen (a plain button reports neither the role nor the
// checked state it is given). The page holds the choice; a tap only asks
// for it.
BotaoDeOpcao {
    id: pilula
    property string rotulo: ""
    property bool selecionada: false
    property string cor: ""
    property int contador: 0
    readonly property color _cor: cor !== "" ? cor : Tema.primaria
    checkable: false
    checked: selecionada
    autoExclusive: false
    indicator: null
    focusPolicy: Qt.StrongFocus
    Accessible.name: contador > 0 ? rotulo + ", " + contador : rotulo
    Accessible.onPressAction: pilula.clicked()
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 30
    implicitWidth: linha.implicitWidth + leftPadding + rightPadding
    background: Rectangle {
        radius: height / 2
        color: pilula.selecionada ? Qt.rgba(pilula._cor.r, pilula._cor.g, pilula._cor.b, 0.16)
                                  : Qt.rgba(Tema.superficieAlta.r, Tema.superficieAlta.g, Tema.superficieAlta.b, 0.7)
    }
    contentItem: RowLayout { // qmllint disable deferred-property-id
        id: linha
        spacing: 6
        Label {
            text: pilula.rotulo
            color: pilula.selecionada ? pilula._cor : Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.weight: pilula.selecionada ? Font.Bold : Font.Medium
            Accessible.ignored: true
        }
        ContadorDeNaoLidas {
            visible: pilula.contador > 0
            quantas: pilula.contador
            compacto: true
            Accessible.ignored: true
        }
    }
}
