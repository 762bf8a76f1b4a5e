import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade
import Vexora.Revisao

// How the agentic turn behind an answer went: stage, title and summary,
// and, open, its record's sections with undo, resume and journal.
Column {
    id: cartao
    property ModeloDoTrabalho trabalho
    readonly property string chave: trabalho ? trabalho.mensagemId + "#tarefa" : ""
    property bool _aberto: EstadoDasSanfonas.aberta(chave, false)
    readonly property var _cabecalho: trabalho ? trabalho.cabecalhoDaTarefa : ({})
    function alternar() {
        _aberto = !_aberto
        EstadoDasSanfonas.definir(chave, _aberto)
    }
    objectName: "cartao-tarefa-slim"
    spacing: 2

    LinhaDeBloco {
        objectName: "cartao-tarefa-cabecalho"
        larguraMaxima: cartao.width
        titulo: cartao._cabecalho.titulo || ""
        resumo: cartao._cabecalho.resumo || ""
        corDoTitulo: cartao._cabecalho.tom === "falha" ? Tema.erro : Tema.sobreSuperficieVariante
        aberto: cartao._aberto
        onTocado: cartao.alternar()
        icone: IconeDeAtividade {
            tamanho: 18
            ferramenta: cartao._cabecalho.ferramenta || ""
            rodando: cartao._cabecalho.girando === true
            falhou: cartao._cabecalho.falhou === true
            iconeDado: cartao._cabecalho.girando ? "" : (cartao._cabecalho.icone ? cartao._cabecalho.icone.nome : "")
            corDada: cartao._cabecalho.icone && cartao._cabecalho.icone.cor ? cartao._cabecalho.icone.cor : undefined
        }
        extras: [
            Botao {
                objectName: "abrir-plano-da-tarefa"
                palette.buttonText: Tema.primaria
                visible: cartao.trabalho !== null && cartao.trabalho.podeAbrirTarefas
                flat: true
                padding: 2
                implicitHeight: 22
                icone: "tarefas"
                ToolTip.visible: hovered
                ToolTip.text: Idioma.t("Abrir tarefas")
                Accessible.name: Idioma.t("Abrir tarefas")
                onClicked: cartao.trabalho.abrirTarefas()
            }
        ]
    }

    Item {
        objectName: "cartao-tarefa-corpo"
        visible: cartao._aberto
        width: cartao.width
        height: visible ? corpo.implicitHeight + 6 : 0
        Column {
            id: corpo
            x: 26
            width: parent.width - 26
            spacing: 10
            Repeater {
                model: cartao._aberto && cartao.trabalho ? cartao.trabalho.secoesDaTarefa : []
                delegate: SecaoDaTarefa {
                    required property var modelData
                    width: corpo.width
                    titulo: modelData.titulo
                    linhas: modelData.linhas
                    recolhida: modelData.recolhida
                    identidade: modelData.identidade
                }
            }
            Botao {
                objectName: "abrir-area-isolada"
                palette.buttonText: Tema.primaria
                visible: cartao.trabalho !== null && cartao.trabalho.podeAbrirAreaIsolada
                flat: true
                icone: "pasta"
                text: Idioma.t("Abrir área isolada")
                Accessible.name: Idioma.t("Abrir área isolada")
                onClicked: cartao.trabalho.abrirAreaIsolada()
            }
            Botao {
                objectName: "desfazerTurno"
                palette.button: Tema.superficieAlta
                palette.buttonText: Tema.sobreSuperficie
                visible: cartao.trabalho !== null && cartao.trabalho.podeDesfazer
                icone: "desfazer"
                text: Idioma.t("Desfazer alterações deste turno")
                Accessible.name: Idioma.t("Desfazer alterações deste turno")
                enabled: !(cartao.trabalho && cartao.trabalho.perguntaDoDesfazer.ocupada)
                onClicked: cartao.trabalho.perguntarDesfazer()
            }
            Flow {
                visible: cartao.trabalho !== null && cartao.trabalho.retomadaDisponivel
                width: corpo.width
                spacing: 8
                Botao {
                    objectName: "continuarComSeguranca"
                    palette.button: Tema.primaria
                    palette.buttonText: Tema.sobrePrimaria
                    visible: cartao.trabalho !== null && cartao.trabalho.podeRetomar
                    highlighted: true
                    icone: "reproduzir"
                    text: Idioma.t("Continuar com segurança")
                    Accessible.name: Idioma.t("Continuar com segurança")
                    onClicked: cartao.trabalho.retomar()
                }
                Botao {
                    objectName: "revisarDiario"
                    palette.button: Tema.superficieAlta
                    palette.buttonText: Tema.sobreSuperficie
                    icone: "caixaMarcada"
                    text: Idioma.t("Revisar diário")
                    Accessible.name: Idioma.t("Revisar diário")
                    onClicked: (diario.popup() as Dialog).open()
                }
                Botao {
                    objectName: "cancelarRetomada"
                    palette.buttonText: Tema.primaria
                    visible: cartao.trabalho !== null && cartao.trabalho.podeCancelarRetomada
                    flat: true
                    icone: "fechar"
                    text: Idioma.t("Cancelar retomada")
                    Accessible.name: Idioma.t("Cancelar retomada")
                    onClicked: (confirmarCancelamento.popup() as Dialog).open()
                }
            }
        }
    }

    SobDemanda {
        id: confirmarDesfazer
        sourceComponent: Component {
            DialogoDoDesfazer { pergunta: cartao.trabalho ? cartao.trabalho.perguntaDoDesfazer : null }
        }
    }
    Connections {
        target: cartao.trabalho ? cartao.trabalho.perguntaDoDesfazer : null
        function onAbrir() { (confirmarDesfazer.popup() as Dialog).open() }
    }

    SobDemanda {
        id: confirmarCancelamento
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "confirmarCancelarRetomada"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(440, parent ? parent.width - 40 : 440)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Cancelar a retomada?")
                focoInicial: voltar
                contentItem: Label {
                    text: Idioma.t("Cancelar a retomada não desfaz nenhum arquivo.") + " "
                          + Idioma.t("O diário e os checkpoints continuam salvos para revisão, mas a tarefa não será continuada automaticamente.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "confirmarCancelarRetomadaSim"
                        text: Idioma.t("Cancelar retomada")
                        highlighted: true
                        Accessible.name: text
                        onClicked: { dialogo.close(); cartao.trabalho.cancelarRetomada() }
                    }
                    Botao {
                        id: voltar
                        objectName: "voltarDaRetomada"
                        text: Idioma.t("Voltar")
                        flat: true
                        Accessible.name: text
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }
    SobDemanda {
        id: diario
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "diarioDaExecucao"
                parent: Overlay.overlay
                anchors.centerIn: parent
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Diário da execução")
                focoInicial: fechar
                ListView {
                    implicitWidth: 520
                    implicitHeight: 280
                    clip: true
                    model: cartao.trabalho ? cartao.trabalho.diario : []
                    ScrollBar.vertical: BarraDeRolagem {}
                    Accessible.role: Accessible.List
                    Accessible.name: Idioma.t("Diário da execução")
                    delegate: Column {
                        id: entrada
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        spacing: 2
                        topPadding: 6
                        bottomPadding: 6
                        Rectangle { visible: entrada.index > 0; width: parent.width; height: 1; color: Tema.contornoVariante }
                        Row {
                            spacing: 8
                            Icone {
                                nome: entrada.modelData.estado === "concluida" ? "certo"
                                      : entrada.modelData.estado === "incerta" ? "ajuda"
                                      : entrada.modelData.estado === "falhou" ? "aviso" : "relogio"
                                cor: Tema.sobreSuperficieVariante
                                lado: 15
                            }
                            Label {
                                width: 480
                                text: entrada.modelData.rotulo
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.weight: Font.DemiBold
                                font.pixelSize: Tema.tamanho(12.5)
                            }
                        }
                        Repeater {
                            model: [entrada.modelData.rotuloDoEstado, entrada.modelData.detalhe, entrada.modelData.saida].filter(t => t !== "")
                            delegate: Label {
                                required property string modelData
                                x: 22
                                width: 480
                                text: modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                maximumLineCount: 8
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(11.5)
                            }
                        }
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        id: fechar
                        objectName: "fecharDiario"
                        text: Idioma.t("Fechar")
                        Accessible.name: text
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }
}
