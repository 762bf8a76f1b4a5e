import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos

// "Biblioteca": every file the person's conversations hold (or one
// conversation's), newest first, in a grid or a list, narrowed by kind,
// origin, period and a search of what is loaded; items are selected, opened
// in the full-screen viewer, saved, shared, moved to or from the account's
// cloud and deleted. Embedded in a panel it draws no bar of its own.
Rectangle {
    id: pagina
    objectName: "BibliotecaPage"
    property string conversaId: ""
    property bool embutida: false
    // The rail's library: the conversation open as it starts, if any.
    property bool daConversaAberta: false
    readonly property BibliotecaState estado: vm
    readonly property bool larga: width >= 560 + 140 * Tema.escala
    color: embutida ? "transparent" : Tema.fundo

    BibliotecaState {
        id: vm
        conversaId: pagina.conversaId
        daConversaAberta: pagina.daConversaAberta
        onAviso: (texto) => barra.mostrar(texto)
        onAbrirTelaCheia: (itens, indice) => {
            const t = telaSob.popup()
            t.itens = itens
            t.inicio = indice
            t.open()
        }
        onPedirExclusao: (ids, titulo) => {
            const d = exclusaoSob.popup()
            d.ids = ids
            d.title = titulo
            d.open()
        }
        onPedirNuvemSensivel: (id) => {
            const d = nuvemSob.popup()
            d.alvo = id
            d.open()
        }
    }

    function tocar(id: string) { if (vm.tocar(id)) vm.executar("abrir", id, pagina) }
    function abrirMenu(id: string, px: real, py: real) {
        const m = menuSob.popup()
        m.alvo = id
        m.itens = vm.acoesDe(id)
        m.abrirEm(pagina.Window.window.contentItem, px, py)
    }
    // The first control, for whoever opens the page.
    function focarInicio() { busca.forceActiveFocus() }

    component Texto: Text {
        property bool fraco: false
        property real tamanho: 13
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // A filter chip: its kind's, the origin's or the date's accent when on.
    component Pastilha: AbstractButton {
        id: pastilha
        property string icone
        property string rotulo
        property color destaque: Tema.primaria
        property bool ativa: false
        property bool seta: false
        property string nomeDoRotulo: ""
        height: 30
        leftPadding: 11
        rightPadding: 11
        focusPolicy: Qt.StrongFocus
        // Checkable, so that a screen reader reads it as a toggle and its
        // state; the state stays the filter's, whatever the press did.
        checkable: true
        checked: ativa
        onToggled: checked = Qt.binding(() => pastilha.ativa)
        Accessible.name: rotulo
        Accessible.onPressAction: pastilha.clicked()
        background: Rectangle {
            radius: height / 2
            color: pastilha.ativa ? Qt.rgba(pastilha.destaque.r, pastilha.destaque.g, pastilha.destaque.b, 0.14)
                 : pastilha.hovered ? Tema.pairar : "transparent"
            border.width: pastilha.visualFocus ? 2 : 1
            border.color: pastilha.visualFocus ? Tema.primaria
                        : pastilha.ativa ? Qt.rgba(pastilha.destaque.r, pastilha.destaque.g, pastilha.destaque.b, 0.55)
                                         : Tema.contornoVariante
        }
        contentItem: Row {
            spacing: 5
            Icone {
                visible: pastilha.icone !== ""
                anchors.verticalCenter: parent.verticalCenter
                nome: pastilha.icone
                cor: pastilha.ativa ? pastilha.destaque : Tema.sobreSuperficieVariante
                lado: 15
            }
            Label {
                objectName: pastilha.nomeDoRotulo
                anchors.verticalCenter: parent.verticalCenter
                text: pastilha.rotulo
                color: pastilha.ativa ? pastilha.destaque : Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: pastilha.ativa ? Font.Bold : Font.Normal
                Accessible.ignored: true
            }
            Icone {
                visible: pastilha.seta
                anchors.verticalCenter: parent.verticalCenter
                nome: "abaixo"
                cor: Tema.sobreSuperficieVariante
                lado: 13
            }
        }
    }
    component Divisor: Rectangle {
        width: 1
        height: 18
        color: Tema.contornoVariante
    }
    // A centred state message, with "Tentar novamente" when it can retry.
    component Estado: Column {
        id: estadoDoCorpo
        property string icone
        property string titulo
        property string texto
        property bool tentar: false
        signal tentarDeNovo()
        objectName: "biblioteca-vazia"
        spacing: 8
        width: 320
        Icone {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: estadoDoCorpo.icone
            cor: Tema.sobreSuperficieVariante
            lado: 32
        }
        Texto {
            objectName: "biblioteca-vazia-titulo"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.weight: Font.Bold
            tamanho: 15
            text: estadoDoCorpo.titulo
        }
        Texto {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            fraco: true
            text: estadoDoCorpo.texto
        }
        Botao {
            objectName: "biblioteca-tentar-novamente"
            visible: estadoDoCorpo.tentar
            anchors.horizontalCenter: parent.horizontalCenter
            icone: "atualizar"
            text: Idioma.t("Tentar novamente")
            Accessible.name: Idioma.t("Tentar novamente")
            onClicked: estadoDoCorpo.tentarDeNovo()
        }
    }

    // The page's own bar, when it is not inside a panel.
    Rectangle {
        id: barraDoApp
        objectName: "biblioteca-barra"
        visible: !pagina.embutida
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 52 : 0
        color: Tema.barraDoApp
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        Texto {
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            tamanho: 17
            font.weight: Font.Bold
            text: Idioma.t("Biblioteca")
            Accessible.role: Accessible.Heading
        }
    }

    // Title, subtitle, search, gauge, view switch and "Selecionar"; under
    // them the chips or, in selection mode, the selection bar.
    Miolo {
        id: cabeca
        anchors { left: parent.left; right: parent.right; top: barraDoApp.bottom }
        height: colunaDaCabeca.implicitHeight + 16
        larguraMaxima: 1280
        Column {
            id: colunaDaCabeca
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 8
            Item {
                id: linhaDoTitulo
                width: parent.width
                height: Math.max(titulo.implicitHeight, pagina.larga ? controles.implicitHeight : 0)
                Texto {
                    id: titulo
                    objectName: "biblioteca-escopo"
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    width: Math.min(implicitWidth, parent.width - (pagina.larga ? controles.width + 12 : 0))
                    elide: Text.ElideRight
                    tamanho: pagina.larga ? 24 : 19
                    font.weight: Font.Bold
                    text: vm.titulo
                    Accessible.role: Accessible.Heading
                }
            }
            Item {
                id: linhaDoSubtitulo
                width: parent.width
                height: Math.max(subtitulo.implicitHeight, pagina.larga ? 0 : medidor.implicitHeight)
                Texto {
                    id: subtitulo
                    objectName: "biblioteca-subtitulo"
                    anchors { left: parent.left; right: pagina.larga ? parent.right : medidor.left; rightMargin: pagina.larga ? 0 : 8; verticalCenter: parent.verticalCenter }
                    wrapMode: Text.Wrap
                    fraco: true
                    tamanho: 12.5
                    text: vm.subtitulo
                }
            }
            Item {
                id: linhaDaBusca
                visible: !pagina.larga
                width: parent.width
                height: visible ? controles.implicitHeight : 0
            }
            // The chips, scrolling sideways.
            Flickable {
                id: pastilhas
                objectName: "biblioteca-pastilhas"
                visible: !vm.selecionando
                width: parent.width
                height: visible ? 34 : 0
                contentWidth: linhaDasPastilhas.implicitWidth
                contentHeight: height
                // A chip reached by Tab scrolls into view.
                function mostrar(chip: Item) {
                    const p = chip.mapToItem(linhaDasPastilhas, 0, 0)
                    if (p.x < contentX) contentX = p.x
                    else if (p.x + chip.width > contentX + width) contentX = p.x + chip.width - width
                }
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: linhaDasPastilhas
                    y: 2
                    spacing: 6
                    Repeater {
                        model: ["imagem", "video", "documento", "codigo", "modelo3d", "audio"]
                        delegate: Pastilha {
                            required property string modelData
                            objectName: "biblioteca-tipo-" + modelData
                            icone: ({ imagem: "imagem", video: "reproduzir", documento: "arquivo", codigo: "codigo", modelo3d: "pilha", audio: "microfone" })[modelData]
                            rotulo: ({ imagem: Idioma.t("Imagens"), video: Idioma.t("Vídeos"), documento: Idioma.t("Documentos"),
                                       codigo: Idioma.t("Código"), modelo3d: "3D", audio: Idioma.t("Áudio") })[modelData]
                            destaque: CoresDaBiblioteca.cor(({ imagem: "primaria", video: "#D9485F", documento: "#C77A1E", codigo: "#3B7DD8",
                                                               modelo3d: "#1E9A8A", audio: "#8E5BD8" })[modelData])
                            ativa: vm.tipos.indexOf(modelData) >= 0
                            onClicked: vm.alternarTipo(modelData)
                            onActiveFocusChanged: if (activeFocus) pastilhas.mostrar(this)
                        }
                    }
                    Divisor { anchors.verticalCenter: parent.verticalCenter }
                    Repeater {
                        model: [{ valor: "geradas", rotulo: Idioma.t("Gerados pela IA"), icone: "brilho" },
                                { valor: "enviadas", rotulo: Idioma.t("Enviados"), icone: "subir" },
                                { valor: "recebidas", rotulo: Idioma.t("Recebidos"), icone: "baixar" }]
                        delegate: Pastilha {
                            required property var modelData
                            objectName: "biblioteca-origem-" + modelData.valor
                            icone: modelData.icone
                            rotulo: modelData.rotulo
                            destaque: CoresDaBiblioteca.secundaria
                            ativa: vm.origem === modelData.valor
                            onClicked: vm.escolherOrigem(modelData.valor)
                            onActiveFocusChanged: if (activeFocus) pastilhas.mostrar(this)
                        }
                    }
                    Divisor { anchors.verticalCenter: parent.verticalCenter }
                    Pastilha {
                        id: pastilhaDaData
                        objectName: "biblioteca-filtro-data"
                        nomeDoRotulo: "biblioteca-data-rotulo"
                        icone: "agenda"
                        rotulo: vm.periodo === "todas" ? Idioma.t("Qualquer data")
                              : vm.periodo === "hoje" ? Idioma.t("Hoje")
                              : vm.periodo === "seteDias" ? Idioma.t("Últimos 7 dias")
                              : vm.periodo === "trintaDias" ? Idioma.t("Últimos 30 dias") : Idioma.t("Período escolhido")
                        destaque: CoresDaBiblioteca.secundaria
                        ativa: vm.periodo !== "todas"
                        seta: true
                        onActiveFocusChanged: if (activeFocus) pastilhas.mostrar(this)
                        ToolTip.visible: hovered
                        ToolTip.text: Idioma.t("Filtrar por data")
                        ToolTip.delay: 600
                        onClicked: {
                            const m = menuDaDataSob.popup()
                            m.itens = vm.periodos()
                            m.abrirEm(pastilhaDaData, 0, pastilhaDaData.height + 4)
                        }
                    }
                }
            }
            // The selection bar.
            Item {
                id: barraDeSelecao
                objectName: "biblioteca-barra-de-selecao"
                visible: vm.selecionando
                width: parent.width
                height: visible ? 38 : 0
                Row {
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    spacing: 8
                    BotaoDeFerramenta {
                        objectName: "biblioteca-selecionar-todas"
                        anchors.verticalCenter: parent.verticalCenter
                        icone: vm.todosSelecionados ? "caixaMarcada" : "caixaVazia"
                        dica: vm.todosSelecionados ? Idioma.t("Limpar seleção") : Idioma.t("Selecionar carregadas")
                        Accessible.name: dica
                        onClicked: vm.selecionarCarregadasOuLimpar()
                    }
                    Texto {
                        objectName: "biblioteca-contagem-selecao"
                        anchors.verticalCenter: parent.verticalCenter
                        font.weight: Font.DemiBold
                        text: vm.selecionados + " " + Idioma.t("selecionada(s)")
                    }
                }
                Row {
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: 8
                    Botao {
                        objectName: "biblioteca-baixar-selecionadas"
                        enabled: vm.podeBaixarSelecao
                        icone: "baixar"
                        text: Idioma.t("Baixar")
                        Accessible.name: Idioma.t("Baixar")
                        onClicked: vm.baixarSelecionadas(pagina)
                    }
                    Botao {
                        objectName: "biblioteca-excluir-selecionadas"
                        enabled: vm.podeExcluirSelecao
                        perigo: true
                        icone: "lixeira"
                        text: Idioma.t("Excluir")
                        Accessible.name: Idioma.t("Excluir")
                        onClicked: vm.excluirSelecionadas()
                    }
                    Botao {
                        objectName: "biblioteca-cancelar-selecao"
                        flat: true
                        text: Idioma.t("Cancelar")
                        onClicked: vm.encerrarSelecao()
                    }
                }
            }
        }
        // Search, gauge, view switch and "Selecionar": beside the title on a
        // wide page, on a line of their own on a narrow one.
        Row {
            id: controles
            parent: pagina.larga ? linhaDoTitulo : linhaDaBusca
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 8
            CampoDeTexto {
                id: busca
                objectName: "biblioteca-busca"
                anchors.verticalCenter: parent.verticalCenter
                readonly property real resto: (medidorLargo.visible ? medidorLargo.width + controles.spacing : 0)
                                              + modoGrade.width + modoLista.width + selecionar.width + controles.spacing * 3
                width: pagina.larga ? Math.max(140, Math.min(260, colunaDaCabeca.width - titulo.implicitWidth - resto - 16))
                                    : colunaDaCabeca.width - resto
                height: 38
                leftPadding: 32
                rightPadding: limpar.visible ? 36 : 12
                text: vm.busca
                onTextEdited: vm.busca = text
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                placeholderText: Idioma.t("Buscar na biblioteca")
                placeholderTextColor: Tema.sobreSuperficieVariante
                Accessible.name: Idioma.t("Buscar na biblioteca")
                background: Rectangle {
                    radius: Tema.raioDoCampo
                    color: Tema.superficieAlta
                    border.color: busca.activeFocus ? Tema.primaria : "transparent"
                }
                Icone {
                    anchors { left: parent.left; leftMargin: 11; verticalCenter: parent.verticalCenter }
                    nome: "busca"
                    cor: Tema.sobreSuperficieVariante
                }
                BotaoDeFerramenta {
                    id: limpar
                    objectName: "biblioteca-limpar-busca"
                    visible: busca.text !== ""
                    anchors { right: parent.right; rightMargin: 3; verticalCenter: parent.verticalCenter }
                    icone: "buscaFechar"
                    dica: Idioma.t("Limpar")
                    Accessible.name: Idioma.t("Limpar")
                    onClicked: vm.busca = ""
                }
            }
            ArmazenamentoCompactoDaBiblioteca {
                id: medidorLargo
                visible: pagina.larga && figuras.visivel === true
                anchors.verticalCenter: parent.verticalCenter
                figuras: vm.medidor
            }
            BotaoDeFerramenta {
                id: modoGrade
                objectName: "biblioteca-modo-grade"
                anchors.verticalCenter: parent.verticalCenter
                icone: "painel"
                checkable: true
                checked: vm.visualizacao === "grade"
                dica: Idioma.t("Grade")
                Accessible.name: Idioma.t("Grade")
                Accessible.checkable: true
                Accessible.checked: checked
                onClicked: {
                    vm.visualizacao = "grade"
                    checked = Qt.binding(() => vm.visualizacao === "grade")
                }
            }
            BotaoDeFerramenta {
                id: modoLista
                objectName: "biblioteca-modo-lista"
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2261"
                checkable: true
                checked: vm.visualizacao === "lista"
                dica: Idioma.t("Lista")
                Accessible.name: Idioma.t("Lista")
                Accessible.checkable: true
                Accessible.checked: checked
                onClicked: {
                    vm.visualizacao = "lista"
                    checked = Qt.binding(() => vm.visualizacao === "lista")
                }
            }
            Botao {
                id: selecionar
                objectName: "biblioteca-selecionar"
                anchors.verticalCenter: parent.verticalCenter
                enabled: vm.carregados > 0
                highlighted: vm.selecionando
                text: Idioma.t("Selecionar")
                Accessible.checkable: true
                Accessible.checked: vm.selecionando
                onClicked: vm.alternarModoDeSelecao()
            }
        }
        // On a narrow page the gauge sits beside the subtitle.
        ArmazenamentoCompactoDaBiblioteca {
            id: medidor
            parent: linhaDoSubtitulo
            visible: !pagina.larga && figuras.visivel === true
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            figuras: vm.medidor
        }
    }

    // The body: the state message, the first load's indicator, or the items.
    Item {
        id: corpo
        anchors { left: parent.left; right: parent.right; top: cabeca.bottom; bottom: parent.bottom }
        Estado {
            anchors.centerIn: parent
            visible: vm.corpo === "erro" || vm.corpo === "vazio" || vm.corpo === "nadaEncontrado"
            icone: vm.corpo === "erro" ? "aviso" : vm.corpo === "nadaEncontrado" ? "busca" : "imagem"
            titulo: vm.corpo === "erro" ? Idioma.t("Não consegui carregar a biblioteca")
                  : vm.corpo === "nadaEncontrado" ? Idioma.t("Nada encontrado") : vm.tituloDoVazio
            texto: vm.corpo === "erro" ? Idioma.t("Confira a conexão e tente novamente.")
                 : vm.corpo === "nadaEncontrado" ? Idioma.t("Tente outro nome de arquivo ou de conversa.") : vm.textoDoVazio
            tentar: vm.corpo === "erro"
            onTentarDeNovo: vm.recarregar()
        }
        IndicadorDeEspera {
            objectName: "biblioteca-carregando"
            anchors.centerIn: parent
            visible: vm.corpo === "carregando"
            running: visible
            Accessible.name: Idioma.t("Carregando")
        }

        // "Carregar mais", or the end.
        Component {
            id: rodape
            Item {
                width: corpo.width - 32
                height: 64
                Botao {
                    objectName: "biblioteca-carregar-mais"
                    visible: vm.temMais
                    anchors.centerIn: parent
                    enabled: !vm.carregando
                    text: Idioma.t("Carregar mais")
                    onClicked: vm.carregarMais()
                    IndicadorDeEspera {
                        visible: vm.carregando
                        running: visible
                        width: 18
                        height: 18
                        anchors { right: parent.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    }
                }
                Texto {
                    objectName: "biblioteca-fim"
                    visible: !vm.temMais
                    anchors.centerIn: parent
                    fraco: true
                    tamanho: 11.5
                    text: Idioma.t("Fim da biblioteca")
                }
            }
        }

        GridView {
            id: grade
            objectName: "biblioteca-grade"
            readonly property bool estreita: largura < 600
            readonly property real largura: Math.min(width - 32, 1280)
            readonly property real vao: estreita ? 4 : 6
            readonly property int colunas: estreita ? 3 : Math.max(1, Math.ceil((largura + vao) / (160 + vao)))
            // Each cell holds a tile and the gap after it.
            readonly property real celula: Math.floor((largura + vao) / colunas)
            readonly property real lado: celula - vao
            visible: vm.corpo === "itens" && vm.visualizacao === "grade"
            anchors.fill: parent
            leftMargin: (width - largura) / 2
            rightMargin: leftMargin - vao
            topMargin: 4
            cellWidth: celula
            cellHeight: celula
            clip: true
            activeFocusOnTab: false
            model: visible ? vm.modelo : null
            footer: rodape
            ScrollBar.vertical: BarraDeRolagem {}
            onDragEnded: if (contentY < originY - 64) vm.recarregar()
            delegate: MiniaturaDaBiblioteca {
                required property var model
                width: grade.lado
                height: grade.lado
                item: model
                selecionando: vm.selecionando
                selecionado: model.selecionado
                onTocado: pagina.tocar(model.id)
                onPressionadoLongo: vm.comecarSelecao(model.id)
                onMenuPedido: (px, py) => pagina.abrirMenu(model.id, px, py)
            }
        }

        ListView {
            id: lista
            objectName: "biblioteca-lista"
            readonly property real largura: Math.min(width - 16, 1280)
            visible: vm.corpo === "itens" && vm.visualizacao === "lista"
            anchors.fill: parent
            clip: true
            spacing: 2
            model: visible ? vm.modelo : null
            footer: rodape
            ScrollBar.vertical: BarraDeRolagem {}
            onDragEnded: if (contentY < originY - 64) vm.recarregar()
            delegate: LinhaDaBiblioteca {
                required property var model
                x: (lista.width - lista.largura) / 2
                width: lista.largura
                item: model
                daConversa: vm.daConversa
                selecionando: vm.selecionando
                selecionado: model.selecionado
                onTocado: pagina.tocar(model.id)
                onPressionadoLongo: vm.comecarSelecao(model.id)
                onMenuPedido: (px, py) => pagina.abrirMenu(model.id, px, py)
            }
        }
    }

    // An item's menu, at the pointer or under its button.
    SobDemanda {
        id: menuSob
        sourceComponent: Component {
            MenuNoPonteiro {
                property string alvo
                objectName: "biblioteca-menu-do-item"
                onEscolhido: (valor) => vm.executar(valor, alvo, pagina)
            }
        }
    }
    SobDemanda {
        id: menuDaDataSob
        sourceComponent: Component {
            MenuNoPonteiro {
                objectName: "biblioteca-menu-da-data"
                onEscolhido: (valor) => {
                    if (valor !== "personalizado") { vm.aplicarPeriodo(valor); return }
                    const d = periodoSob.popup()
                    const atual = vm.intervaloAtual()
                    d.de = atual.de
                    d.ate = atual.ate
                    d.open()
                }
            }
        }
    }

    SobDemanda {
        id: exclusaoSob
        sourceComponent: Component {
            DialogoVexora {
                id: exclusao
                property var ids: []
                objectName: "biblioteca-dialogo-excluir"
                parent: Overlay.overlay
                z: 10
                anchors.centerIn: parent
                width: Math.min(440, (parent ? parent.width : 440) - 32)
                icone: "aviso"
                focoInicial: cancelarExclusao
                Label {
                    width: exclusao.availableWidth
                    wrapMode: Text.Wrap
                    text: Idioma.t("Os arquivos serão removidos do armazenamento e das conversas sincronizadas. No lugar ficará o aviso “Mídia excluída”.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                footer: BotoesDoDialogo {
                    spacing: 8
                    Botao {
                        objectName: "confirmar-excluir-midia"
                        highlighted: true
                        perigo: true
                        text: Idioma.t("Excluir")
                        onClicked: {
                            exclusao.close()
                            vm.excluir(exclusao.ids)
                        }
                    }
                    Botao {
                        id: cancelarExclusao
                        objectName: "cancelar-excluir-midia"
                        flat: true
                        text: Idioma.t("Cancelar")
                        onClicked: exclusao.close()
                    }
                }
            }
        }
    }
    SobDemanda {
        id: nuvemSob
        sourceComponent: Component {
            DialogoVexora {
                id: nuvem
                property string alvo
                objectName: "biblioteca-dialogo-nuvem"
                parent: Overlay.overlay
                z: 10
                anchors.centerIn: parent
                width: Math.min(440, (parent ? parent.width : 440) - 32)
                title: Idioma.t("Guardar também na nuvem?")
                icone: "nuvem"
                corDoIcone: Tema.primaria
                focoInicial: cancelarNuvem
                Label {
                    width: nuvem.availableWidth
                    wrapMode: Text.Wrap
                    text: Idioma.t("Este item é sensível. Na nuvem ele fica só na sua conta, coberto, e nunca entra em link público. Você pode tirar de lá quando quiser.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                footer: BotoesDoDialogo {
                    spacing: 8
                    Botao {
                        objectName: "confirmar-nuvem-sensivel"
                        highlighted: true
                        text: Idioma.t("Guardar na nuvem")
                        onClicked: {
                            nuvem.close()
                            vm.alterarNuvem(nuvem.alvo)
                        }
                    }
                    Botao {
                        id: cancelarNuvem
                        flat: true
                        text: Idioma.t("Cancelar")
                        onClicked: nuvem.close()
                    }
                }
            }
        }
    }
    // "Escolher período…": two dates typed as the person reads them.
    SobDemanda {
        id: periodoSob
        sourceComponent: Component {
            DialogoVexora {
                id: periodo
                property alias de: campoDe.text
                property alias ate: campoAte.text
                objectName: "biblioteca-dialogo-periodo"
                parent: Overlay.overlay
                z: 10
                anchors.centerIn: parent
                width: Math.min(420, (parent ? parent.width : 420) - 32)
                title: Idioma.t("Filtrar imagens por data")
                icone: "agenda"
                corDoIcone: Tema.primaria
                focoInicial: campoDe
                onAboutToShow: erro.text = ""
                function aplicar() {
                    const motivo = vm.aplicarPeriodoEntre(campoDe.text, campoAte.text)
                    if (motivo === "") periodo.close()
                    else erro.text = motivo
                }
                Column {
                    width: periodo.availableWidth
                    spacing: 10
                    Texto {
                        width: parent.width
                        wrapMode: Text.Wrap
                        fraco: true
                        text: Idioma.t("De 01/01/2020 até hoje, no formato dd/mm/aaaa.")
                    }
                    Row {
                        spacing: 10
                        CampoDeTexto {
                            id: campoDe
                            objectName: "biblioteca-periodo-de"
                            width: (periodo.availableWidth - 10) / 2
                            placeholderText: Idioma.t("De")
                            inputMask: "99/99/9999;_"
                            Accessible.name: Idioma.t("De")
                            color: Tema.sobreSuperficie
                        }
                        CampoDeTexto {
                            id: campoAte
                            objectName: "biblioteca-periodo-ate"
                            width: (periodo.availableWidth - 10) / 2
                            placeholderText: Idioma.t("Até")
                            inputMask: "99/99/9999;_"
                            Accessible.name: Idioma.t("Até")
                            color: Tema.sobreSuperficie
                        }
                    }
                    Texto {
                        id: erro
                        objectName: "biblioteca-periodo-erro"
                        visible: text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: Tema.erro
                        Accessible.role: Accessible.AlertMessage
                    }
                }
                footer: BotoesDoDialogo {
                    spacing: 8
                    Botao {
                        objectName: "biblioteca-periodo-aplicar"
                        highlighted: true
                        text: Idioma.t("Aplicar")
                        onClicked: periodo.aplicar()
                    }
                    Botao {
                        flat: true
                        text: Idioma.t("Cancelar")
                        onClicked: periodo.close()
                    }
                }
            }
        }
    }

    SobDemanda {
        id: telaSob
        sourceComponent: Component { TelaCheiaDaBiblioteca { biblioteca: vm } }
    }

    BarraPassageira {
        id: barra
        objectName: "biblioteca-aviso"
        z: 3
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
