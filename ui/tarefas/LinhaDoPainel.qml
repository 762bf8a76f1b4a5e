import QtQuick
import Vexora.Comum
import Vexora.Tarefas

// One item of the "Agora" or "Histórico" list: the team card, an agentic
// turn's row or a task's row with its buttons, guidance box and details.
Item {
    id: item
    // The row's values; a list's delegate takes them from the model's role.
    property var linha: ({})
    property PainelDeTarefas painel
    readonly property bool ehEquipe: linha.tipo === "equipe"
    readonly property bool ehTarefa: linha.tipo === "tarefa"
    objectName: linha.chave || ""
    implicitHeight: ehEquipe ? equipe.height + 6 : slim.implicitHeight

    CartaoDaEquipe {
        id: equipe
        visible: item.ehEquipe
        width: item.width
        dados: item.ehEquipe ? item.linha : ({})
        onAbrirFrente: (tarefaId) => item.painel.abrirFrente(tarefaId)
    }

    LinhaSlimDeTarefa {
        id: slim
        visible: !item.ehEquipe
        width: item.width
        icone: item.linha.icone || ({})
        titulo: item.linha.titulo || ""
        subtitulo: item.linha.meta || ""
        corDoSubtitulo: item.linha.corDaMeta || ""
        expandida: item.linha.expandida === true
        onTocado: {
            if (item.ehTarefa && item.linha.agente) item.painel.abrirAgente(item.linha.id)
            else item.painel.alternar(item.linha.id)
        }
        extras: [
            BotaoDaLinha {
                objectName: "parar"
                visible: item.linha.podeParar === true
                icone: "stop"
                rotulo: Idioma.t("Parar")
                tinta: Tema.erro
                onClicked: item.painel.parar(item.linha.id)
            }
        ]
        acoes: [
            BotaoDaLinha {
                objectName: "pausar"
                visible: item.linha.podePausar === true
                icone: "pause"
                rotulo: Idioma.t("Pausar")
                onClicked: item.painel.pausar(item.linha.id)
            },
            BotaoDaLinha {
                objectName: "retomar"
                visible: item.linha.podeRetomar === true
                icone: "play_arrow"
                rotulo: Idioma.t("Retomar")
                onClicked: item.painel.retomar(item.linha.id)
            },
            BotaoDaLinha {
                objectName: "alternarDetalhes"
                icone: slim.expandida ? "keyboard_arrow_up" : "keyboard_arrow_down"
                rotulo: item.ehTarefa ? (slim.expandida ? Idioma.t("Esconder saída") : Idioma.t("Ver saída"))
                                      : (slim.expandida ? Idioma.t("Recolher") : Idioma.t("Detalhes"))
                onClicked: item.painel.alternar(item.linha.id)
            }
        ]
        detalhes: [
            CaixaDeOrientacao {
                id: orientacao
                objectName: "caixaDeOrientacao"
                visible: item.linha.orientando === true
                width: slim.width
                height: visible ? implicitHeight : 0
                onEnviar: (texto) => item.painel.enviarOrientacao(item.linha.id, texto)
                Connections {
                    target: item.painel
                    function onOrientacaoEnviada() { orientacao.limpar() }
                }
            },
            CaixaDeDetalhes {
                objectName: "detalhesDaTarefa"
                visible: item.ehTarefa && item.linha.detalhes !== undefined
                width: slim.width
                height: visible ? implicitHeight : 0
                dados: item.linha.detalhes || ({})
                onOrientar: item.painel.alternarOrientacao(item.linha.id)
            },
            Column {
                visible: !item.ehTarefa && (item.linha.detalhes || []).length > 0
                width: slim.width
                leftPadding: 34
                spacing: 3
                Repeater {
                    model: item.ehTarefa ? [] : (item.linha.detalhes || [])
                    delegate: LinhaDeEvento {
                        required property var modelData
                        width: slim.width - 34
                        dados: modelData
                    }
                }
            }
        ]
    }
}
