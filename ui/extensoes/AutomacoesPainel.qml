import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The scheduled instructions of one conversation (a tasks panel's tab) or of
// every conversation (the "Automações" page): suggestions, search, filters
// and one card per automation, each paused, run, edited or deleted here.
Item {
    id: painel
    objectName: "AutomacoesPainel"
    // A conversation's id, or none (undefined or null).
    property var conversaId: undefined
    property bool mostrarTodas: false
    readonly property AutomacoesPainelState estado: vm
    // Open at first only when there is no automation anywhere.
    property bool recomendadoAberto: false
    property bool _limparPedidoRapido: false

    AutomacoesPainelState {
        id: vm
        conversaId: painel.conversaId
        mostrarTodas: painel.mostrarTodas
    }
    Component.onCompleted: recomendadoAberto = vm.nenhumaAinda

    function novaAutomacao(modelo: int, instrucao: string) {
        (dialogo.popup() as DialogoNovaAutomacao).abrir(modelo, instrucao, "")
    }
    function editar(id: string) {
        (dialogo.popup() as DialogoNovaAutomacao).abrir(-1, "", id)
    }
    function pedidoRapido() {
        const texto = campoRapido.text.trim()
        _limparPedidoRapido = texto !== ""
        novaAutomacao(-1, texto)
    }
    readonly property var _cores: ({ "ambar": "#D97706", "verde": "#16A34A" })
    function corDoEstado(nome: string): color {
        if (nome === "erro") return Tema.erro
        return _cores[nome] || Tema.sobreSuperficieVariante
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: coluna.implicitHeight + 32
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: coluna
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            spacing: 12

            // Header: the texts, and "Nova" beside them or, narrow, below.
            Flow {
                id: cabecalho
                width: parent.width
                spacing: 8
                readonly property bool largo: width >= 480
                Column {
                    width: cabecalho.largo ? cabecalho.width - botaoNova.width - cabecalho.spacing : cabecalho.width
                    spacing: 2
                    Texto {
                        width: parent.width
                        text: Idioma.t("Agendadas")
                        tamanho: 16
                        negrito: true
                        Accessible.role: Accessible.Heading
                    }
                    Texto {
                        width: parent.width
                        text: Idioma.t("Peça ao Vexora para agendar tarefas, lembretes ou acompanhamentos.")
                        fraco: true
                    }
                }
                Botao {
                    id: botaoNova
                    objectName: "nova-automacao"
                    text: "+  " + Idioma.t("Nova")
                    Accessible.name: Idioma.t("Nova automação")
                    enabled: vm.podeCriar
                    onClicked: painel.novaAutomacao(-1, "")
                }
            }

            // Quick entry.
            Rectangle {
                width: parent.width
                height: 44
                radius: 12
                color: Tema.superficieAlta
                border.color: campoRapido.activeFocus ? Tema.primaria : Tema.contornoVariante
                CampoDeTexto {
                    id: campoRapido
                    objectName: "automacao-pedido-rapido"
                    anchors { left: parent.left; right: agendar.left; verticalCenter: parent.verticalCenter; leftMargin: 8 }
                    enabled: vm.podeCriar
                    placeholderText: Idioma.t("Agende uma tarefa")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    Accessible.name: Idioma.t("Agende uma tarefa")
                    background: Item {}
                    onAccepted: painel.pedidoRapido()
                }
                BotaoDeFerramenta {
                    id: agendar
                    objectName: "automacao-pedido-rapido-agendar"
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    enabled: vm.podeCriar
                    icone: "avancar"
                    dica: Idioma.t("Agendar")
                    Accessible.name: Idioma.t("Agendar")
                    onClicked: painel.pedidoRapido()
                }
            }

            // Suggestions, collapsible.
            Botao {
                id: recomendado
                objectName: "automacoes-recomendadas"
                flat: true
                leftPadding: 4
                icone: painel.recomendadoAberto ? "aberto" : "fechado"
                text: Idioma.t("Recomendado")
                Accessible.name: Idioma.t("Recomendado")
                Accessible.checkable: true
                Accessible.checked: painel.recomendadoAberto
                onClicked: painel.recomendadoAberto = !painel.recomendadoAberto
            }
            Column {
                objectName: "automacoes-modelos"
                visible: painel.recomendadoAberto
                width: parent.width
                spacing: 6
                Repeater {
                    model: vm.modelos
                    delegate: Rectangle {
                        id: modelo
                        required property var modelData
                        required property int index
                        width: coluna.width
                        height: Math.max(52, textosDoModelo.implicitHeight + 16)
                        radius: 12
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Label {
                            id: iconeDoModelo
                            x: 12
                            width: 24
                            horizontalAlignment: Text.AlignHCenter
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelo.modelData.icone
                            color: Tema.primaria
                            font.pixelSize: Tema.tamanho(17)
                            Accessible.ignored: true
                        }
                        Column {
                            id: textosDoModelo
                            anchors { left: iconeDoModelo.right; leftMargin: 12; right: usar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Texto { width: parent.width; text: modelo.modelData.titulo; negrito: true; wrapMode: Text.NoWrap; elide: Text.ElideRight }
                            Texto {
                                width: parent.width
                                text: modelo.modelData.subtitulo
                                fraco: true
                                tamanho: 12
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                        BotaoDeFerramenta {
                            id: usar
                            objectName: "usar-modelo-" + modelo.modelData.chave
                            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            enabled: vm.podeCriar
                            icone: "somar"
                            dica: Idioma.t("Usar modelo")
                            Accessible.name: Idioma.t("Usar modelo") + " " + modelo.modelData.titulo
                            onClicked: painel.novaAutomacao(modelo.index, "")
                        }
                    }
                }
            }

            // Filters.
            Row {
                spacing: 8
                Texto { text: Idioma.t("Suas automações"); negrito: true; tamanho: 14; Accessible.role: Accessible.Heading }
                Texto {
                    objectName: "automacoes-contagem"
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.cartoes.length + " " + Idioma.t("resultado(s)")
                    fraco: true
                    tamanho: 12
                }
            }
            Rectangle {
                width: parent.width
                height: 40
                radius: 10
                color: Tema.superficieAlta
                border.color: campoBusca.activeFocus ? Tema.primaria : "transparent"
                Icone {
                    id: lupa
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "busca"
                    cor: Tema.sobreSuperficieVariante
                    lado: Tema.tamanho(15)
                }
                CampoDeTexto {
                    id: campoBusca
                    objectName: "buscar-automacoes"
                    anchors { left: lupa.right; right: limpar.left; verticalCenter: parent.verticalCenter; leftMargin: 4 }
                    placeholderText: Idioma.t("Buscar automações")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    Accessible.name: Idioma.t("Buscar automações")
                    background: Item {}
                    onTextChanged: vm.busca = text
                }
                BotaoDeFerramenta {
                    id: limpar
                    objectName: "buscar-automacoes-limpar"
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    visible: campoBusca.text !== ""
                    width: visible ? implicitWidth : 0
                    icone: "buscaFechar"
                    dica: Idioma.t("Limpar")
                    Accessible.name: Idioma.t("Limpar")
                    onClicked: {
                        campoBusca.clear()
                        campoBusca.forceActiveFocus()
                    }
                }
            }
            Row {
                spacing: 6
                Repeater {
                    model: [Idioma.t("Todas"), Idioma.t("Ativas"), Idioma.t("Pausadas")]
                    delegate: Botao {
                        id: ficha
                        required property string modelData
                        required property int index
                        objectName: "automacoes-filtro-" + index
                        text: modelData
                        checkable: true
                        checked: vm.filtro === index
                        highlighted: checked
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.checkable: true
                        Accessible.checked: checked
                        // A click, a key or the screen reader's press.
                        onClicked: {
                            vm.filtro = ficha.index
                            checked = Qt.binding(() => vm.filtro === ficha.index)
                        }
                    }
                }
            }

            // The cards, or the empty state.
            Column {
                objectName: "automacoes-vazio"
                visible: vm.cartoes.length === 0
                width: parent.width
                topPadding: 12
                spacing: 4
                Icone {
                    anchors.horizontalCenter: parent.horizontalCenter
                    nome: "relogio"
                    cor: Tema.sobreSuperficieVariante
                    lado: 30
                    Accessible.ignored: true
                }
                Texto {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Nenhuma automação encontrada.")
                    negrito: true
                }
                Texto {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Use uma sugestão acima ou descreva o que o Vexora deve fazer.")
                    fraco: true
                }
            }
            Repeater {
                model: vm.cartoes
                delegate: Rectangle {
                    id: cartao
                    required property var modelData
                    objectName: "automacao-" + modelData.id
                    width: coluna.width
                    height: conteudo.implicitHeight + 24
                    radius: 12
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Column {
                        id: conteudo
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                        spacing: 6
                        Item {
                            width: parent.width
                            height: Math.max(chave.implicitHeight, tituloDoCartao.implicitHeight)
                            IndicadorDeEspera {
                                id: girando
                                objectName: "automacao-rodando-" + cartao.modelData.id
                                visible: cartao.modelData.executando
                                running: visible
                                width: 20
                                height: 20
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.name: Idioma.t("Em execução")
                            }
                            Icone {
                                id: relogio
                                visible: !cartao.modelData.executando
                                width: 20
                                anchors.verticalCenter: parent.verticalCenter
                                nome: "relogio"
                                cor: cartao.modelData.ativa ? Tema.primaria : Tema.sobreSuperficieVariante
                                lado: 17
                                Accessible.ignored: true
                            }
                            Texto {
                                id: tituloDoCartao
                                anchors { left: parent.left; leftMargin: 28; right: chave.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                text: cartao.modelData.titulo
                                negrito: true
                                tamanho: 14
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                            }
                            Interruptor {
                                id: chave
                                objectName: "automacao-ativa-" + cartao.modelData.id
                                anchors { right: mais.left; verticalCenter: parent.verticalCenter }
                                enabled: !cartao.modelData.executando
                                checked: cartao.modelData.ativa
                                Accessible.name: Idioma.t("Ativa") + ": " + cartao.modelData.titulo
                                onToggled: {
                                    vm.definirAtiva(cartao.modelData.id, checked)
                                    checked = Qt.binding(() => cartao.modelData.ativa)
                                }
                            }
                            BotaoDeFerramenta {
                                id: mais
                                objectName: "automacao-menu-" + cartao.modelData.id
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                icone: "mais"
                                dica: Idioma.t("Mais opções")
                                Accessible.name: Idioma.t("Mais opções") + ": " + cartao.modelData.titulo
                                onClicked: {
                                    menu.alvo = cartao.modelData.id
                                    menu.nome = cartao.modelData.titulo
                                    menu.itens = [
                                        { valor: "editar", rotulo: Idioma.t("Editar"), icone: "lapis", desligado: cartao.modelData.executando },
                                        { valor: "executar", rotulo: Idioma.t("Executar agora"), icone: "avancar" },
                                        { valor: "excluir", rotulo: Idioma.t("Excluir"), icone: "lixeira", perigo: true }
                                    ]
                                    menu.abrirEm(mais, 0, mais.height)
                                }
                            }
                        }
                        Texto {
                            width: parent.width
                            text: cartao.modelData.instrucao
                            fraco: true
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Flow {
                            width: parent.width
                            spacing: 6
                            Etiqueta { objectName: "automacao-resumo-" + cartao.modelData.id; texto: cartao.modelData.resumo }
                            Etiqueta {
                                objectName: "automacao-ultima-" + cartao.modelData.id
                                visible: cartao.modelData.ultima !== ""
                                texto: cartao.modelData.ultima
                                cor: painel.corDoEstado(cartao.modelData.cor)
                            }
                            Etiqueta {
                                objectName: "automacao-execucoes-" + cartao.modelData.id
                                visible: cartao.modelData.execucoes !== ""
                                texto: cartao.modelData.execucoes
                            }
                        }
                    }
                }
            }
        }
    }

    MenuNoPonteiro {
        id: menu
        objectName: "automacao-menu"
        property string alvo: ""
        property string nome: ""
        onEscolhido: (v) => {
            if (v === "editar") painel.editar(alvo)
            else if (v === "executar") vm.executarAgora(alvo)
            else if (v === "excluir") (confirmacao.popup() as DialogoVexora).open()
        }
    }

    SobDemanda {
        id: dialogo
        sourceComponent: Component {
            DialogoNovaAutomacao {
                estado: vm
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(500, (parent ? parent.width : 500) - 32)
                height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)
                onClosed: {
                    if (painel._limparPedidoRapido) campoRapido.clear()
                    painel._limparPedidoRapido = false
                }
            }
        }
    }

    SobDemanda {
        id: confirmacao
        sourceComponent: Component {
            DialogoVexora {
                id: excluir
                objectName: "automacao-excluir-dialogo"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(420, (parent ? parent.width : 420) - 32)
                title: Idioma.t("Excluir automação?")
                focoInicial: cancelarExclusao
                closePolicy: Popup.CloseOnEscape
                Texto {
                    width: parent.width
                    text: Idioma.t("Isto remove apenas o agendamento. Trabalhos já concluídos continuam no histórico.")
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "automacao-excluir-confirmar"
                        text: Idioma.t("Excluir")
                        perigo: true
                        highlighted: true
                        onClicked: {
                            excluir.close()
                            vm.excluir(menu.alvo)
                        }
                    }
                    Botao { id: cancelarExclusao; objectName: "automacao-excluir-cancelar"; text: Idioma.t("Cancelar"); onClicked: excluir.close() }
                }
            }
        }
    }
}
