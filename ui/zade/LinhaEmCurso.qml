import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// A tool call still running: a spinner, the lines of the file received so
// far (counting up), and its label.
Item {
    id: linha
    property string rotulo: ""
    // {caminho, linhas} of the file being written, or nothing.
    property var escrevendo: null
    readonly property int alvo: RegrasDosCartoes.alvoDoContador(escrevendo ? escrevendo.linhas : 0)
    property int mostrado: 0
    objectName: "linha-em-curso"
    implicitHeight: 26

    function animarAte(n: int) {
        if (n === mostrado) return
        contador.stop()
        contador.from = mostrado
        contador.to = n
        contador.duration = RegrasDosCartoes.duracaoDoContador(mostrado, n)
        contador.start()
    }
    property int _valor: 0
    on_ValorChanged: mostrado = _valor
    NumberAnimation { id: contador; target: linha; property: "_valor"; easing.type: Easing.OutCubic }
    Component.onCompleted: animarAte(alvo)
    onAlvoChanged: animarAte(alvo)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        IconeDeAtividade { anchors.verticalCenter: parent.verticalCenter; tamanho: 18; rodando: true }
        Item { width: 8; height: 1 }
        Item {
            id: lugarDoChip
            visible: linha.alvo > 0
            width: visible ? chip.implicitWidth + 6 : 0
            height: chip.implicitHeight
            clip: true
            anchors.verticalCenter: parent.verticalCenter
            Diferenca {
                id: chip
                objectName: "contadorDeLinhas"
                emChip: true
                texto: "+" + linha.mostrado
                Accessible.role: Accessible.StaticText
                Accessible.name: Idioma.contagem(linha.mostrado, "linha recebida", "linhas recebidas")
            }
            // The live region a screen reader announces.
            Item {
                objectName: "avisoDeLinhas"
                Accessible.role: Accessible.Indicator
                Accessible.name: Idioma.contagem(linha.mostrado, "linha recebida", "linhas recebidas")
            }
            // The new number slides up as it changes.
            Connections {
                target: linha
                function onMostradoChanged() { subida.restart() }
            }
            ParallelAnimation {
                id: subida
                NumberAnimation { target: chip; property: "y"; from: chip.height * 0.35; to: 0; duration: 90 }
                NumberAnimation { target: chip; property: "opacity"; from: 0.4; to: 1; duration: 90 }
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26 - lugarDoChip.width
            text: linha.rotulo + "..."
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tema.primaria
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
    }
}
