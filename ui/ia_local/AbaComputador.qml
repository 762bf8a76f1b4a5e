import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// "Meu computador": what the analysis of this computer found, in four
// meters two per row from 640 px, and the advice below them.
Flickable {
    id: rolo
    objectName: "ia-local-conteudo-computador"
    contentHeight: miolo.implicitHeight + 48
    clip: true
    ScrollBar.vertical: ScrollBar {}
    ComputadorDaIaLocal { id: pc }
    readonly property ComputadorDaIaLocal estado: pc
    readonly property var icones: ({ "ram": "\u25A6", "placa": "\u{1F3AE}", "processador": "\u23F2", "disco": "\u{1F4BE}" })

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

            IaLocalPage.Cartao {
                objectName: "ia-local-analise"
                icone: Icones.de("computador")
                titulo: Idioma.t("Seu computador")
                fim: Botao {
                    objectName: "ia-local-analisar-de-novo"
                    flat: true
                    enabled: !pc.analisando
                    text: Icones.de("atualizar") + " " + Idioma.t("Analisar de novo")
                    Accessible.name: Idioma.t("Analisar de novo")
                    onClicked: pc.analisar()
                }
                Row {
                    visible: !pc.temPerfil
                    spacing: 10
                    BusyIndicator { width: 22; height: 22; running: parent.visible; Accessible.ignored: true }
                    IaLocalPage.Texto {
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
                IaLocalPage.Faixa {
                    visible: pc.temPerfil
                    icone: "\u{1F4A1}"
                    tom: Tema.primaria
                    texto: pc.resumo
                    nomeDoTexto: "ia-local-resumo-pc"
                }
            }
        }
    }
}
