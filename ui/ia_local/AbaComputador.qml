import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// "Meu computador": what the analysis of this computer found, in four
// meters two per row from 640 px, the advice below them, and how the
// catalogue's models run here.
Flickable {
    id: rolo
    objectName: "ia-local-conteudo-computador"
    contentHeight: miolo.implicitHeight + 48
    clip: true
    ScrollBar.vertical: BarraDeRolagem {}
    ComputadorDaIaLocal { id: pc }
    readonly property ComputadorDaIaLocal estado: pc
    // "Ver os que rodam liso": the page opens the catalogue on `cabem`.
    signal verOsQueRodamLiso()
    readonly property var icones: ({ "ram": "maquina", "placa": "grafico", "processador": "maquina", "disco": "servidor" })

    Miolo {
        id: miolo
        width: rolo.width
        larguraMaxima: 1180
        Column {
            id: coluna
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            CartaoDaIaLocal {
                objectName: "ia-local-analise"
                icone: "computador"
                titulo: Idioma.t("Seu computador")
                fim: Botao {
                    objectName: "ia-local-analisar-de-novo"
                    flat: true
                    enabled: !pc.analisando
                    icone: "atualizar"
                    text: Idioma.t("Analisar de novo")
                    Accessible.name: Idioma.t("Analisar de novo")
                    onClicked: pc.analisar()
                }
                Row {
                    visible: !pc.temPerfil
                    spacing: 10
                    IndicadorDeEspera { width: 22; height: 22; running: parent.visible; Accessible.ignored: true }
                    TextoDaIaLocal {
                        objectName: "ia-local-analisando"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Idioma.t("Analisando memória, placa de vídeo e processador…")
                        fraco: true
                    }
                }
                Flow {
                    id: medidores
                    visible: pc.temPerfil
                    width: parent.width
                    spacing: 12
                    readonly property int porLinha: coluna.width >= 640 ? 2 : 1
                    Repeater {
                        model: pc.medidores
                        MedidorDaIaLocal {
                            required property var modelData
                            objectName: "ia-local-medidor-" + modelData.chave
                            width: (medidores.width - (medidores.porLinha - 1) * medidores.spacing) / medidores.porLinha
                            icone: rolo.icones[modelData.chave] || ""
                            titulo: modelData.titulo
                            valor: modelData.valor
                            fracao: modelData.fracao
                            nota: modelData.nota
                        }
                    }
                }
                FaixaDaIaLocal {
                    visible: pc.temPerfil
                    icone: "temaClaro"
                    tom: Tema.primaria
                    texto: pc.resumo
                    nomeDoTexto: "ia-local-resumo-pc"
                }
            }

            CartaoDaIaLocal {
                objectName: "ia-local-o-que-cabe"
                visible: pc.temPerfil
                icone: "caixaMarcada"
                titulo: Idioma.t("O que cabe neste PC")
                subtitulo: pc.oQueCabe.subtitulo || "" // qmllint disable
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [["liso", "\u25CF", "Roda liso", "#16A34A"], ["lento", "\u25CF", "Roda lento", "#D97706"],
                                ["naoCabe", "\u25CF", "Não cabe", Tema.erro]]
                        Rectangle {
                            id: quadro
                            required property var modelData
                            readonly property color cor: modelData[3]
                            readonly property int conta: pc.oQueCabe[modelData[0]] || 0
                            objectName: "ia-local-cabe-" + modelData[0]
                            width: Math.max(120, colunaDoQuadro.implicitWidth + 24)
                            height: colunaDoQuadro.implicitHeight + 20
                            radius: Tema.raioDoCartao
                            color: Qt.rgba(cor.r, cor.g, cor.b, 0.10)
                            border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.40)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: conta + " " + Idioma.t(modelData[2])
                            Column {
                                id: colunaDoQuadro
                                anchors.centerIn: parent
                                spacing: 2
                                Label {
                                    objectName: "ia-local-cabe-" + quadro.modelData[0] + "-conta"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: quadro.conta
                                    color: quadro.cor
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(24)
                                    font.weight: Font.Bold
                                    Accessible.ignored: true
                                }
                                Label {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: quadro.modelData[1] + " " + Idioma.t(quadro.modelData[2])
                                    textFormat: Text.PlainText
                                    color: quadro.cor
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(12)
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
                TextoDaIaLocal {
                    objectName: "ia-local-maior-liso"
                    visible: (pc.oQueCabe.maior || "") !== "" // qmllint disable
                    width: parent.width
                    text: pc.oQueCabe.maior || "" // qmllint disable
                    tamanho: 12
                    fraco: true
                }
                Botao {
                    objectName: "ia-local-ver-os-lisos"
                    flat: true
                    text: Idioma.t("Ver os que rodam liso") + " \u2192"
                    Accessible.name: Idioma.t("Ver os que rodam liso")
                    onClicked: rolo.verOsQueRodamLiso()
                }
            }
        }
    }
}
