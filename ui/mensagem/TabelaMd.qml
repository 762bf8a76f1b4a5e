import QtQuick
import Vexora.Comum

// A table of an answer: fixed column widths, header, and only the rows in
// sight built, so a very long table scrolls inside its box. The model is
// updated in place while the answer streams. A row's cells are built over
// the next frames (a wide table would take several frames at once), plain
// cells as plain text. Each cell is read by a screen reader as its text.
Rectangle {
    id: tabela
    property var modelo
    property string conversaId
    readonly property real alturaDaLinha: 30
    readonly property real alturaMaxima: 480
    readonly property real larguraTotal: {
        let w = 0
        const ls = modelo ? modelo.larguras : []
        for (let i = 0; i < ls.length; ++i) w += ls[i]
        return w
    }
    objectName: "tabelaMd"
    radius: 8
    color: "transparent"
    border.color: Tema.contornoVariante
    border.width: 1
    clip: true
    implicitHeight: rolagem.height + 2
    Flickable {
        id: rolagem
        x: 1
        y: 1
        width: parent.width - 2
        height: cabecalho.height + linhas.height
        contentWidth: Math.max(width, tabela.larguraTotal)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        BarrasDeRolagem { alvo: rolagem; horizontal: rolagem.width > 0 && tabela.larguraTotal > rolagem.width }
        Loader {
            id: cabecalho
            height: tabela.alturaDaLinha
            width: tabela.larguraTotal
            asynchronous: true
            sourceComponent: Row {
                Repeater {
                    model: tabela.modelo ? tabela.modelo.cabecalho : []
                    delegate: Rectangle {
                        required property string modelData
                        required property int index
                        // The header's own bold is a font weight unless the
                        // cell has markup of its own.
                        readonly property string interno: modelData.slice(3, -4)
                        readonly property bool rico: interno.indexOf("<") >= 0 || interno.indexOf("&") >= 0
                        objectName: "celulaDoCabecalho"
                        width: tabela.modelo.larguras[index] || 80
                        height: tabela.alturaDaLinha
                        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
                        Accessible.role: Accessible.ColumnHeader
                        Accessible.name: tabela.modelo.textosDoCabecalho[index] || ""
                        Text {
                            anchors.fill: parent
                            anchors.margins: 6
                            text: parent.rico ? parent.modelData : parent.interno
                            textFormat: parent.rico ? Text.RichText : Text.PlainText
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            color: Tema.sobreSuperficie
                            font.pixelSize: 13
                            font.weight: parent.rico ? Font.Normal : Font.Bold
                        }
                    }
                }
            }
        }
        ListView {
            id: linhas
            objectName: "linhasDaTabela"
            y: cabecalho.height
            width: Math.max(rolagem.width, tabela.larguraTotal)
            height: Math.min(count * tabela.alturaDaLinha, tabela.alturaMaxima)
            clip: true
            model: tabela.modelo
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            BarrasDeRolagem { alvo: linhas; vertical: linhas.count * tabela.alturaDaLinha > tabela.alturaMaxima }
            delegate: Loader {
                id: linha
                required property var celulas
                required property var textos
                required property int index
                height: tabela.alturaDaLinha
                width: tabela.larguraTotal
                asynchronous: true
                sourceComponent: Row {
                    Repeater {
                        model: linha.celulas
                        delegate: Rectangle {
                            required property string modelData
                            required property int index
                            readonly property bool rico: modelData.indexOf("<") >= 0 || modelData.indexOf("&") >= 0
                            objectName: "celulaDaTabela"
                            width: tabela.modelo.larguras[index] || 80
                            height: tabela.alturaDaLinha
                            color: linha.index % 2 ? Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.25) : "transparent"
                            Accessible.role: Accessible.Cell
                            Accessible.name: linha.textos[index] || ""
                            Text {
                                anchors.fill: parent
                                anchors.margins: 6
                                text: parent.modelData
                                textFormat: parent.rico ? Text.RichText : Text.PlainText
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: (tabela.modelo.alinhamentos[parent.index] === 3) ? Text.AlignRight
                                    : (tabela.modelo.alinhamentos[parent.index] === 2) ? Text.AlignHCenter : Text.AlignLeft
                                color: Tema.sobreSuperficie
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }
        }
    }
}
