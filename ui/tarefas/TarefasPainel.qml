import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Tarefas

// The background work of one conversation, or of all of them: what runs
// now (agentic turns, commands, workers and the agent team), the long task,
// the history of finished work and the automations. Stop, pause, resume,
// read the output, open a worker and guide it from here.
Rectangle {
    id: painel
    objectName: "TarefasPainel"
    property string conversaId: ""
    property bool global: false
    color: Tema.superficie
    PainelDeTarefas { id: vm; conversaId: painel.conversaId; global: painel.global }
    Connections {
        target: vm
        function onAviso(texto: string) { barra.mostrar(texto) }
    }
    function focarInicio() { barraDeAbas.currentItem ? barraDeAbas.currentItem.forceActiveFocus() : barraDeAbas.forceActiveFocus() }

    component Vazio: Label {
        width: parent ? parent.width - 48 : 200
        x: 24
        topPadding: 24
        bottomPadding: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.45
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    BarraDeAbas {
        id: barraDeAbas
        objectName: "abasDasTarefas"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        // A narrow panel scrolls its tabs; they never spill over the chat.
        clip: true
        currentIndex: vm.aba
        onCurrentIndexChanged: vm.aba = currentIndex
        background: Rectangle {
            color: "transparent"
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        }
        // Four tabs built once; their counts follow the panel's rebuilds.
        Repeater {
            model: 4
            delegate: AbaDasTarefas {
                required property int index
                readonly property var dados: vm.abas[index] || ({})
                objectName: "aba-" + (dados.chave || "")
                width: implicitWidth
                chave: dados.chave || ""
                text: dados.rotulo || ""
                selo: dados.selo || ""
                destaque: dados.destaque === true
            }
        }
    }

    StackLayout {
        id: corpos
        anchors { left: parent.left; right: parent.right; top: barraDeAbas.bottom; bottom: parent.bottom; margins: 8 }
        currentIndex: barraDeAbas.currentIndex

        // "Agora": the open worker, or the list.
        Item {
            objectName: "corpo-agora"
            VistaDoAgente {
                id: agente
                objectName: "vistaDoAgente"
                anchors.fill: parent
                visible: vm.agenteAberto
                painel: vm
                onVisibleChanged: if (visible) agente.focarInicio()
            }
            Flickable {
                anchors.fill: parent
                visible: !agente.visible
                clip: true
                contentHeight: listaAgora.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: BarraDeRolagem {}
                Column {
                    id: listaAgora
                    width: parent.width
                    spacing: 2
                    Vazio {
                        objectName: "agora-vazio"
                        visible: repetidorAgora.count === 0
                        text: Idioma.t("Nada rodando agora. Quando a IA rodar algo demorado ou delegar uma frente a outro trabalhador, acompanhe por aqui.")
                    }
                    Repeater {
                        id: repetidorAgora
                        model: vm.agora
                        delegate: LinhaDoPainel {
                            required linha
                            width: listaAgora.width
                            painel: vm
                        }
                    }
                }
            }
        }

        // "Tarefa longa": the long-task card of the conversation, or one
        // per conversation whose long task still shows.
        Item {
            objectName: "corpo-longa"
            Vazio {
                visible: !vm.temCartaoDaTarefaLonga
                text: Idioma.t("As tarefas longas ainda não estão disponíveis nesta versão.")
            }
            Flickable {
                anchors.fill: parent
                visible: vm.temCartaoDaTarefaLonga
                clip: true
                contentHeight: longas.implicitHeight
                Column {
                    id: longas
                    width: parent.width
                    spacing: 8
                    Vazio {
                        visible: painel.global && vm.conversasLongas.length === 0
                        text: Idioma.t("Nenhuma tarefa longa em andamento.")
                    }
                    Repeater {
                        // Made once the card is known: the panel's rows may come after the tab.
                        model: !vm.temCartaoDaTarefaLonga ? [] : painel.global ? vm.conversasLongas : [painel.conversaId]
                        delegate: Loader {
                            required property string modelData
                            width: longas.width
                            Component.onCompleted: setSource(vm.cartaoDaTarefaLonga, { conversaId: modelData })
                        }
                    }
                }
            }
        }

        // "Histórico": finished turns and tasks, newest first.
        Item {
            objectName: "corpo-historico"
            Flickable {
                anchors.fill: parent
                clip: true
                contentHeight: listaHistorico.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: BarraDeRolagem {}
                Column {
                    id: listaHistorico
                    width: parent.width
                    spacing: 2
                    Vazio {
                        objectName: "historico-vazio"
                        visible: repetidorHistorico.count === 0
                        text: Idioma.t("Nada por aqui ainda.")
                    }
                    Botao {
                        objectName: "limpar-terminadas"
                        visible: vm.temTerminadas
                        anchors.right: parent.right
                        flat: true
                        icone: "lixeira"
                        text: Idioma.t("Limpar terminadas")
                        Accessible.name: Idioma.t("Limpar terminadas")
                        onClicked: vm.limparTerminadas()
                    }
                    Repeater {
                        id: repetidorHistorico
                        model: vm.historico
                        delegate: LinhaDoPainel {
                            required linha
                            width: listaHistorico.width
                            painel: vm
                        }
                    }
                }
            }
        }

        // "Automações".
        Item {
            objectName: "corpo-automacoes"
            Vazio {
                visible: !vm.temPainelDeAutomacoes
                text: Idioma.t("O painel de automações ainda não está disponível nesta versão.")
            }
            Loader {
                anchors.fill: parent
                active: vm.temPainelDeAutomacoes
                // Also when the panel's hooks come after the tab was built.
                function carregar() {
                    if (active && !item) setSource(vm.painelDeAutomacoes, { conversaId: painel.global ? undefined : painel.conversaId, mostrarTodas: painel.global })
                }
                onActiveChanged: carregar()
                Component.onCompleted: carregar()
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
    }
}
