import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The "Homologação Code" box: how many of the six proofs hold in this
// environment, when they last ran, and one cell per proof whose tooltip is
// the proof's own detail. Takes no room when there is nothing to show.
Rectangle {
    id: caixa
    objectName: "matrizCertificacaoCode"
    property var matriz: ({})
    readonly property bool temProvas: !!matriz && !!matriz.celulas && matriz.celulas.length > 0
    readonly property bool duasColunas: width >= 500
    readonly property color corDaPilula: temProvas && matriz.completa ? "#16A34A" : Tema.erro
    visible: temProvas
    height: temProvas ? conteudo.implicitHeight + 24 : 0
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Tema.contornoVariante

    Column {
        id: conteudo
        x: 12; y: 12
        width: parent.width - 24
        spacing: 8

        Row {
            spacing: 8
            width: parent.width
            Icone {
                nome: "caixaMarcada"
                cor: Tema.sobreSuperficie
                lado: 17
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Text {
                objectName: "tituloDaMatrizCode"
                text: Idioma.t("Homologação Code")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                objectName: "pilulaDaMatrizCode"
                anchors.verticalCenter: parent.verticalCenter
                width: textoDaPilula.implicitWidth + 16
                height: textoDaPilula.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(caixa.corDaPilula.r, caixa.corDaPilula.g, caixa.corDaPilula.b, 0.14)
                readonly property string texto: caixa.temProvas ? caixa.matriz.pilula : ""
                Accessible.role: Accessible.StaticText
                Accessible.name: Idioma.t("Homologação Code") + ": " + texto
                Label {
                    id: textoDaPilula
                    anchors.centerIn: parent
                    text: parent.texto
                    color: caixa.corDaPilula
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
            }
        }

        Label {
            objectName: "quandoDaMatrizCode"
            visible: caixa.temProvas && caixa.matriz.quando !== ""
            text: Idioma.t("Última verificação") + ": " + (caixa.temProvas ? caixa.matriz.quando : "")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: caixa.temProvas ? caixa.matriz.celulas : []
                delegate: Rectangle {
                    id: celula
                    required property var modelData
                    objectName: "celulaCode-" + modelData.prova
                    width: caixa.duasColunas ? Math.floor((conteudo.width - 8) / 2) : conteudo.width
                    height: linha.implicitHeight + 14
                    radius: 8
                    readonly property color cor: modelData.aprovado ? "#16A34A" : Tema.erro
                    color: Qt.rgba(cor.r, cor.g, cor.b, 0.08)
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.nomeAcessivel
                    Accessible.description: modelData.dica
                    // Opened only while the cell is in a window: a page
                    // closing under the pointer or the focus opens nothing.
                    property bool dicaAberta: false
                    function atualizarDica() {
                        dicaAberta = celula.Window.window !== null && celula.visible && (sobre.hovered || celula.activeFocus)
                    }
                    onActiveFocusChanged: atualizarDica()
                    onVisibleChanged: atualizarDica()
                    HoverHandler { id: sobre; onHoveredChanged: celula.atualizarDica() }
                    // A tooltip of the cell's own, gone with it: the shared
                    // one would open late for a cell already replaced.
                    Dica {
                        id: dica
                        objectName: "dicaCode-" + celula.modelData.prova
                        parent: celula
                        visible: celula.dicaAberta
                        text: celula.modelData.dica
                        delay: 0
                    }
                    Row {
                        id: linha
                        x: 10; y: 7
                        width: parent.width - 20
                        spacing: 8
                        Icone {
                            nome: celula.modelData.aprovado ? "certo" : "fechar"
                            cor: celula.cor
                            lado: 15
                            Accessible.ignored: true
                        }
                        Label {
                            width: parent.width - 24
                            text: celula.modelData.rotulo
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
