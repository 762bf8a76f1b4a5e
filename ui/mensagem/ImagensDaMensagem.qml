import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// The pictures of a message in wrapping rows, each over its storage label,
// which moves an answer's picture to or from the account's cloud.
Flow {
    id: raiz
    property var imagens: []
    property bool doUsuario: false
    // The answer the pictures belong to; the person's own message has none.
    property var mensagem: null
    objectName: "imagensDaMensagem"
    spacing: 6
    layoutDirection: doUsuario ? Qt.RightToLeft : Qt.LeftToRight
    Repeater {
        model: raiz.imagens
        delegate: Column {
            required property var modelData
            required property int index
            spacing: 3
            ImagemDaConversa {
                fontes: raiz.imagens.map(i => i.caminho)
                indice: index
                mime: modelData.mime
                sensiveis: raiz.imagens.map(i => i.sensivel === true)
            }
            // Where the picture lives (`_OndeMoraAImagem`); a tap moves it.
            AbstractButton {
                id: onde
                objectName: "ondeMoraAImagem"
                visible: ServicosDaMensagem.temNuvem()
                readonly property bool naNuvem: modelData.naNuvem === true
                readonly property bool podeAgir: raiz.mensagem !== null && !raiz.doUsuario && modelData.posicao >= 0
                                                 && (modelData.caminho || "").length > 0
                property bool ocupada: false
                padding: 2
                opacity: podeAgir ? 1 : 0.75
                enabled: podeAgir && !ocupada
                hoverEnabled: podeAgir
                readonly property color cor: naNuvem ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.9)
                                                     : Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.8)
                contentItem: Row {
                    spacing: 4
                    IndicadorDeEspera { visible: onde.ocupada; running: visible; width: 12; height: 12 }
                    Icone { visible: !onde.ocupada; anchors.verticalCenter: parent.verticalCenter; nome: onde.naNuvem ? "nuvemSalva" : "nuvemSubir"; cor: onde.cor; lado: 15 }
                    Text {
                        text: onde.naNuvem ? ServicosDaMensagem.t("Salvo na sua nuvem") : ServicosDaMensagem.t("Salvar na nuvem")
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: onde.cor
                        Accessible.ignored: true
                    }
                }
                background: null
                onClicked: {
                    if (ocupada || !podeAgir) return
                    ocupada = true
                    ServicosDaMensagem.alternarNuvemDaImagem(onde, raiz.mensagem, modelData.posicao, !naNuvem)
                }
                Connections {
                    target: ServicosDaMensagem
                    function onNuvemAlternada(vista) { if (vista === onde) onde.ocupada = false }
                }
                Accessible.role: podeAgir ? Accessible.Button : Accessible.StaticText
                Accessible.name: podeAgir ? (naNuvem ? ServicosDaMensagem.t("Manter só neste aparelho") : ServicosDaMensagem.t("Salvar na nuvem"))
                                          : (naNuvem ? ServicosDaMensagem.t("Salvo na sua nuvem") : ServicosDaMensagem.t("Salvar na nuvem"))
                Accessible.onPressAction: clicked()
            }
        }
    }
}
