import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas
import Vexora.Zade

// One compact row of a task or an agentic turn: the state icon, the bold
// title, the meta line at the right, controls always shown (`extras`),
// controls shown on hover, focus or expansion (`acoes`, which keep their
// space while hidden), and under it the row's details.
Column {
    id: linha
    // The icon's inputs: ferramenta, rodando, erro, icone, cor.
    property var icone: ({})
    property string titulo: ""
    property string subtitulo: ""
    // A colour name of EstiloDasTarefas; empty is the muted text colour.
    property string corDoSubtitulo: ""
    property bool expandida: false
    property alias extras: lugarDosExtras.data
    property alias acoes: lugarDasAcoes.data
    property alias detalhes: lugarDosDetalhes.data
    signal tocado()
    readonly property bool _revelada: pairar.hovered || expandida || cabeca.activeFocus || _focoNasAcoes
    readonly property bool _focoNasAcoes: {
        for (let i = 0; i < lugarDasAcoes.children.length; ++i)
            if (lugarDasAcoes.children[i].activeFocus) return true
        return false
    }
    spacing: 0

    Item {
        id: faixa
        width: linha.width
        height: 34
        HoverHandler { id: pairar }
        Rectangle {
            anchors.fill: parent
            radius: 7
            visible: linha.expandida || pairar.hovered
            color: Qt.rgba(Tema.superficieAlta.r, Tema.superficieAlta.g, Tema.superficieAlta.b, 0.45)
        }
        AbstractButton {
            id: cabeca
            objectName: "cabecaDaLinha"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: lugarDosExtras.left }
            focusPolicy: Qt.StrongFocus
            onClicked: linha.tocado()
            Accessible.role: Accessible.Button
            Accessible.name: linha.subtitulo !== "" ? linha.titulo + ", " + linha.subtitulo : linha.titulo
            Accessible.onPressAction: clicked()
            background: Item {}
            contentItem: Item {}
            Item {
                id: conteudo
                anchors.fill: parent
                IconeDeAtividade {
                    id: simbolo
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    tamanho: 20
                    ferramenta: linha.icone.ferramenta || ""
                    rodando: linha.icone.rodando === true
                    falhou: linha.icone.erro === true
                    iconeDado: linha.icone.icone ? linha.icone.icone : ""
                    corDada: linha.icone.cor ? linha.icone.cor : undefined
                }
                readonly property real _livre: Math.max(40, width - simbolo.width - 20)
                Label {
                    id: rotulo
                    objectName: "tituloDaLinha"
                    anchors { left: simbolo.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    // At most three fifths; a short title leaves the rest to the meta line.
                    width: Math.min(implicitWidth, conteudo._livre * 3 / 5)
                    text: linha.titulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
                Label {
                    objectName: "metaDaLinha"
                    anchors { left: rotulo.right; leftMargin: 6; right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    horizontalAlignment: Text.AlignRight
                    text: linha.subtitulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: EstiloDasTarefas.cor(linha.corDoSubtitulo)
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
        }
        Row {
            id: lugarDosExtras
            anchors { right: lugarDasAcoes.left; verticalCenter: parent.verticalCenter }
        }
        Row {
            id: lugarDasAcoes
            anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
            opacity: linha._revelada ? 1 : 0
        }
    }
    Column {
        id: lugarDosDetalhes
        width: linha.width
        spacing: 6
        topPadding: children.length > 0 ? 2 : 0
        bottomPadding: children.length > 0 ? 6 : 0
    }
}
