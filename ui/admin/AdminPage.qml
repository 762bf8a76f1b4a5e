import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// The account list: finds accounts, narrows them at once by text, type and
// model, three views, technical accounts hidden unless asked, identities
// masked on demand, four figures over everything loaded.
Rectangle {
    id: pagina
    objectName: "AdminPage"
    color: Tema.fundo
    signal abrirPagina(string fonte, string titulo)
    readonly property AdminPageState estado: vm
    function focar() {
        const h = lista.headerItem
        if (h) h.forceActiveFocus()
    }
    function abrirFiltros(origem: Item) {
        const m = menuSob.popup() as MenuNoPonteiro
        m.itens = vm.itensFiltro.map(e => ({ rotulo: e.titulo, valor: e.valor || "", desligado: e.tipo === "secao" }))
        m.abrirEm(origem, 0, origem.height)
    }

    AdminPageState { id: vm }

    ListView {
        id: lista
        objectName: "admin-contas-lista"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        onDragEnded: if (contentY < originY - 64) vm.carregar(false)
        // Rows are not current items: a new list must not take the focus
        // from the search field.
        currentIndex: -1
        keyNavigationEnabled: false
        onCountChanged: currentIndex = -1
        model: vm.carregando || vm.erro !== "" ? null : vm.linhas
        readonly property real larguraDoMiolo: Math.min(width, 1180) - 40
        header: FocusScope {
            width: lista.width // qmllint disable unqualified
            // Focus given to the header goes to the search field.
            onActiveFocusChanged: if (activeFocus) campo.forceActiveFocus()
            implicitHeight: topo.implicitHeight + 16
            Column {
                id: topo
                x: (lista.width - lista.larguraDoMiolo) / 2 // qmllint disable unqualified
                y: 16
                width: lista.larguraDoMiolo // qmllint disable unqualified
                spacing: 12
                Item {
                    width: parent.width
                    implicitHeight: 40
                    Text {
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Contas")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(22)
                        font.weight: Font.Black
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Row {
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        spacing: 4
                        BotaoDeFerramenta {
                            objectName: "contas-privacidade"
                            icone: vm.ocultarIdentidades ? "olho" : "olhoFechado" // qmllint disable unqualified
                            dica: vm.ocultarIdentidades ? Idioma.t("Mostrar identidades") : Idioma.t("Ocultar identidades") // qmllint disable unqualified
                            Accessible.name: dica
                            onClicked: vm.ocultarIdentidades = !vm.ocultarIdentidades // qmllint disable unqualified
                        }
                        // The broadcasts and the sent notices.
                        BotaoDeFerramenta {
                            objectName: "contas-presente-todos"
                            icone: "presente"
                            dica: Idioma.t("Presentear redefinições a todos")
                            Accessible.name: dica
                            onClicked: pagina.presenteParaTodos() // qmllint disable unqualified
                        }
                        BotaoDeFerramenta {
                            objectName: "contas-aviso-todos"
                            icone: "megafone"
                            dica: Idioma.t("Aviso para todos")
                            Accessible.name: dica
                            onClicked: pagina.avisoParaTodos() // qmllint disable unqualified
                        }
                        BotaoDeFerramenta {
                            objectName: "contas-avisos-enviados"
                            icone: "relogio"
                            dica: Idioma.t("Avisos enviados")
                            Accessible.name: dica
                            onClicked: pagina.abrirPagina("qrc:/qt/qml/Vexora/Admin/AvisosGlobaisPage.qml", Idioma.t("Avisos enviados")) // qmllint disable unqualified
                        }
                    }
                }
                AdminSectionTitle {
                    width: parent.width
                    titulo: Idioma.t("Gestão de contas")
                    subtitulo: Idioma.t("Pessoas, atividade recente, modelos e acesso em uma visão compacta.")
                    textoDaTag: vm.ocultarIdentidades ? Idioma.t("Identidades protegidas") : Idioma.t("Identidades visíveis") // qmllint disable unqualified
                    tomDaTag: vm.ocultarIdentidades ? "success" : "warning" // qmllint disable unqualified
                    iconeDaTag: vm.ocultarIdentidades ? "olhoFechado" : "olho" // qmllint disable unqualified
                }
                Rectangle {
                    width: parent.width
                    implicitHeight: nota.implicitHeight + 20
                    radius: 8
                    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.07)
                    Icone {
                        id: escudoDaNota
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        nome: "escudo"
                        lado: 16
                        cor: Tema.primaria
                    }
                    Label {
                        id: nota
                        anchors { left: escudoDaNota.right; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8; rightMargin: 12 }
                        wrapMode: Text.Wrap
                        text: Idioma.t("Dados de conta ficam ocultos por padrão; os rankings usam somente métricas agregadas.")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: Idioma.t("Dados de conta ficam ocultos por padrão; os rankings usam somente métricas agregadas.")
                    }
                }
                AdminMetricGrid {
                    objectName: "admin-contas-figuras"
                    width: parent.width
                    maximo: 4
                    prefixo: "admin-figura"
                    metricas: vm.figuras // qmllint disable unqualified
                    onTocada: (i) => { if (vm.figuras[i].acao === "online") vm.vista = "online" }
                }
                Rectangle {
                    width: parent.width
                    implicitHeight: 44
                    radius: Tema.raioDoCampo
                    color: Tema.superficie
                    border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
                    Icone {
                        id: lupa
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        nome: "busca"
                        cor: Tema.sobreSuperficieVariante
                        lado: Tema.tamanho(16)
                    }
                    CampoDeTexto {
                        id: campo
                        objectName: "admin-contas-busca"
                        anchors { left: lupa.right; right: filtros.left; verticalCenter: parent.verticalCenter; leftMargin: 6 }
                        placeholderText: Idioma.t("Buscar por nome, e-mail, plano ou modelo")
                        text: vm.busca // qmllint disable unqualified
                        onTextEdited: vm.busca = text // qmllint disable unqualified
                        onAccepted: vm.enviarBusca() // qmllint disable unqualified
                        background: null
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        Accessible.name: Idioma.t("Buscar por nome, e-mail, plano ou modelo")
                    }
                    BotaoDeFerramenta {
                        id: filtros
                        objectName: "admin-contas-filtros"
                        anchors { right: recarregar.left; verticalCenter: parent.verticalCenter }
                        icone: "filtro"
                        font.pixelSize: Tema.tamanho(16)
                        dica: Idioma.t("Filtros")
                        Accessible.name: Idioma.t("Filtros")
                        onClicked: pagina.abrirFiltros(filtros) // qmllint disable unqualified
                    }
                    BotaoDeFerramenta {
                        id: recarregar
                        objectName: "admin-contas-atualizar"
                        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                        icone: "atualizar"
                        font.pixelSize: Tema.tamanho(16)
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar(false) // qmllint disable unqualified
                    }
                }
                BarraDeProgresso {
                    objectName: "admin-contas-atualizando"
                    visible: vm.atualizando // qmllint disable unqualified
                    width: parent.width
                    height: 2
                    indeterminate: true
                }
                Flickable {
                    width: parent.width
                    height: vistas.implicitHeight
                    contentWidth: vistas.implicitWidth
                    clip: true
                    Row {
                        id: vistas
                        spacing: 8
                        Repeater {
                            model: [
                                { valor: "contas", rotulo: Idioma.t("Contas") },
                                { valor: "online", rotulo: Idioma.t("Online") },
                                { valor: "ranking", rotulo: Idioma.t("Ranking de acesso") }
                            ]
                            delegate: Botao {
                                required property var modelData
                                objectName: "admin-vista-" + modelData.valor
                                checkable: true
                                checked: vm.vista === modelData.valor // qmllint disable unqualified
                                highlighted: checked
                                text: modelData.rotulo
                                Accessible.name: modelData.rotulo
                                Accessible.role: Accessible.RadioButton
                                onClicked: { vm.vista = modelData.valor; checked = Qt.binding(() => vm.vista === modelData.valor) } // qmllint disable unqualified
                            }
                        }
                        Botao {
                            objectName: "admin-relatorios"
                            text: Idioma.t("Relatórios de uso")
                            Accessible.name: Idioma.t("Relatórios de uso")
                            onClicked: pagina.abrirPagina("qrc:/qt/qml/Vexora/Operacoes/RelatorioUsoPage.qml", Idioma.t("Relatórios de uso")) // qmllint disable unqualified
                        }
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    AdminStatusTag {
                        objectName: "admin-contas-resultado"
                        texto: vm.resultado // qmllint disable unqualified
                        tom: "neutral"
                    }
                    Botao {
                        objectName: "admin-chip-papel"
                        visible: vm.filtroPapel !== "todos" // qmllint disable unqualified
                        text: vm.rotuloDoPapel + "  \u00D7" // qmllint disable unqualified
                        Accessible.name: vm.rotuloDoPapel + ", " + Idioma.t("Remover filtro") // qmllint disable unqualified
                        onClicked: vm.selecionarFiltro("papel:todos") // qmllint disable unqualified
                    }
                    Botao {
                        objectName: "admin-chip-modelo"
                        visible: vm.filtroModelo !== "" // qmllint disable unqualified
                        text: vm.filtroModelo + "  \u00D7" // qmllint disable unqualified
                        Accessible.name: vm.filtroModelo + ", " + Idioma.t("Remover filtro") // qmllint disable unqualified
                        onClicked: vm.selecionarFiltro("modelo:") // qmllint disable unqualified
                    }
                    Botao {
                        objectName: "admin-contas-tecnicas"
                        visible: vm.escondidas > 0 || vm.mostrarTecnicas // qmllint disable unqualified
                        flat: true
                        text: vm.mostrarTecnicas ? Idioma.t("Esconder contas técnicas") // qmllint disable unqualified
                                                 : vm.escondidas + " " + Idioma.t("contas técnicas ocultas")
                        Accessible.name: vm.mostrarTecnicas ? Idioma.t("Esconder contas técnicas") // qmllint disable unqualified
                                                            : vm.escondidas + " " + Idioma.t("contas técnicas ocultas")
                        onClicked: vm.mostrarTecnicas = !vm.mostrarTecnicas // qmllint disable unqualified
                    }
                }
                IndicadorDeEspera {
                    objectName: "admin-contas-carregando"
                    visible: vm.carregando // qmllint disable unqualified
                    running: visible
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                AdminEmptyState {
                    objectName: "admin-contas-erro"
                    visible: !vm.carregando && vm.erro !== "" // qmllint disable unqualified
                    width: parent.width
                    icone: "nuvemFora"
                    titulo: Idioma.t("Não foi possível carregar as contas")
                    mensagem: vm.erro // qmllint disable unqualified
                }
                AdminEmptyState {
                    objectName: "admin-contas-vazia"
                    visible: !vm.carregando && vm.erro === "" && vm.visiveis === 0 // qmllint disable unqualified
                    width: parent.width
                    icone: "busca"
                    titulo: Idioma.t("Nenhuma conta corresponde aos filtros")
                }
            }
        }
        delegate: LinhaDaConta {
            required property var linhaDaConta
            required property int index
            dados: linhaDaConta
            indice: index
            x: (lista.width - lista.larguraDoMiolo) / 2 // qmllint disable unqualified
            width: lista.larguraDoMiolo // qmllint disable unqualified
            ranking: vm.vista === "ranking" // qmllint disable unqualified
            onTocada: difusao.abrir(linhaDaConta.contaId) // qmllint disable unqualified
        }
    }

    // The record, the broadcasts and their bar.
    DifusaoDaAdmin {
        id: difusao
        onBarra: (texto) => barraDaLista.mostrar(texto)
        onAbrirFicha: painelDaFicha.abrirPainel(960, 820)
    }
    function avisoParaTodos() { (avisoSob.popup() as DialogoMensagemAdmin).open() }
    function presenteParaTodos() { (presenteSob.popup() as DialogoPresenteAdmin).open() }
    PainelAdaptavel {
        id: painelDaFicha
        objectName: "admin-painel-ficha"
        nome: difusao.ficha.nome
        contentItem: FichaConta {
            estado: difusao.ficha
            onFechar: painelDaFicha.close()
            onBarra: (texto) => barraDaLista.mostrar(texto)
        }
        onFechado: {
            difusao.ficha.fechar()
            vm.carregar(false)
        }
    }
    Connections {
        target: difusao.ficha
        function onBarra(texto) { barraDaLista.mostrar(texto) }
    }
    SobDemanda {
        id: avisoSob
        sourceComponent: Component {
            DialogoMensagemAdmin {
                objectName: "admin-aviso-todos"
                title: Idioma.t("Aviso para todos")
                icone: "megafone"
                corDoIcone: Tema.primaria
                comTitulo: true
                ajuda: Idioma.t("Vai para a caixa de avisos de todas as contas.")
                rotuloDoEnvio: Idioma.t("Enviar a todos")
                onEnviar: (titulo, mensagem) => difusao.avisoParaTodos(titulo, mensagem)
            }
        }
    }
    SobDemanda {
        id: presenteSob
        sourceComponent: Component {
            DialogoPresenteAdmin {
                objectName: "admin-presente-todos"
                title: Idioma.t("Presentear redefinições a todos")
                nota: Idioma.t("Contas suspensas, administradores e contas de teste ficam de fora.")
                onContinuar: (q, v, m) => {
                    const r = difusao.conferirPresente(q, v)
                    if (!r.ok) return
                    const c = confirmacaoSob.popup() as ConfirmacaoAdmin
                    c.rotuloDoSim = Idioma.t("Enviar redefinições")
                    c.perguntar(Idioma.t("Enviar para todas as contas elegíveis?"), r.linha, false,
                                () => difusao.redefinicoesParaTodos(r.quantidade, r.validade, m))
                }
            }
        }
    }
    SobDemanda {
        id: confirmacaoSob
        sourceComponent: Component { ConfirmacaoAdmin {} }
    }
    BarraPassageira {
        id: barraDaLista
        objectName: "admin-contas-barra"
        z: 10
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }

    SobDemanda {
        id: menuSob
        sourceComponent: Component {
            MenuNoPonteiro {
                objectName: "admin-menu-filtros"
                width: 280
                onEscolhido: (valor) => vm.selecionarFiltro(valor)
            }
        }
    }
}
