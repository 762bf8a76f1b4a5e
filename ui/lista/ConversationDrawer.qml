import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Lista

// The conversation list: header, new chat, search, tabs, the grouped
// entries paged from the database, and every row and folder menu. Docked
// beside the chat or inside the drawer; the chat page decides which.
Rectangle {
    id: gaveta
    objectName: "ConversationDrawer"
    property bool acoplada: true
    // Given only when docked: shows "Ocultar conversas".
    property bool podeOcultar: false
    property string versao: ""
    property bool buscaAberta: false
    signal escolheu()
    signal ocultar()

    color: Tema.superficie
    implicitWidth: 300

    Connections {
        target: ListaDeConversas
        function onEscolheu() { gaveta.escolheu() }
        function onFalhou(texto: string) { barra.mostrar(texto) }
        function onAviso(texto: string) { barra.mostrar(texto) }
        function onPerguntaDaExclusao(nome: string, quantidade: int) { gaveta._perguntarExclusao(nome, quantidade) }
        function onPerguntaDoApagar(id: string, sincronizada: bool) { gaveta._confirmarApagar(id, sincronizada) }
    }

    Component.onCompleted: ListaDeConversas.primeiraLeitura()

    function alternarBusca() {
        buscaAberta = !buscaAberta
        if (buscaAberta) {
            campoDeBusca.forceActiveFocus()
        } else {
            campoDeBusca.text = ""
            ListaDeConversas.buscar("")
        }
    }

    // --- header -----------------------------------------------------------
    Column {
        id: topo
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.margins: 10
        spacing: 8

        Row {
            width: parent.width
            spacing: 8
            Image {
                source: "image://vexora/icone"
                width: 32
                height: 32
                sourceSize.width: 64
                sourceSize.height: 64
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Column {
                width: parent.width - 40 - botoesDoTopo.width - 8
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    text: "Zade Vexora IA"
                    width: parent.width
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.Bold
                }
                Label {
                    visible: gaveta.versao !== "" && gaveta.versao !== "0.0.0"
                    text: "v" + gaveta.versao
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                }
            }
            Row {
                id: botoesDoTopo
                anchors.verticalCenter: parent.verticalCenter
                BotaoDaLista {
                    objectName: "alternarBusca"
                    icone: gaveta.buscaAberta ? "buscaFechar" : "busca"
                    destacado: gaveta.buscaAberta
                    rotulo: Idioma.t("Buscar no histórico")
                    onClicked: gaveta.alternarBusca()
                }
                BotaoDaLista {
                    id: organizar
                    objectName: "organizarConversas"
                    icone: "organizar"
                    rotulo: Idioma.t("Organizar conversas")
                    onClicked: menuDeEstilo.abrirEm(organizar, 0, organizar.height)
                }
                BotaoDaLista {
                    objectName: "ocultarConversas"
                    visible: gaveta.podeOcultar
                    icone: "ocultar"
                    rotulo: Idioma.t("Ocultar conversas")
                    onClicked: gaveta.ocultar()
                }
            }
        }

        Botao {
            id: novoChat
            objectName: "novoChat"
            width: parent.width
            flat: true
            icone: "lapis"
            text: Idioma.t("Novo chat")
            Accessible.name: Idioma.t("Novo chat")
            palette.buttonText: Tema.primaria
            font.weight: Font.DemiBold
            onClicked: ListaDeConversas.novoChat()
        }

        CampoDeTexto {
            id: campoDeBusca
            objectName: "campoDeBusca"
            visible: gaveta.buscaAberta
            width: parent.width
            placeholderText: Idioma.t("Buscar no histórico")
            leftPadding: 30
            rightPadding: limpar.visible ? 30 : 10
            selectByMouse: true
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.name: Idioma.t("Buscar no histórico")
            onTextChanged: ListaDeConversas.buscar(text)
            Keys.onEscapePressed: gaveta.alternarBusca()
            Icone {
                x: 9
                anchors.verticalCenter: parent.verticalCenter
                nome: "busca"
                cor: Tema.sobreSuperficieVariante
            }
            BotaoDaLista {
                id: limpar
                objectName: "limparBusca"
                visible: campoDeBusca.text !== ""
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                icone: "fechar"
                rotulo: Idioma.t("Limpar busca")
                onClicked: { campoDeBusca.text = ""; ListaDeConversas.buscar("") }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }

        // Tabs of the tab style.
        Row {
            id: abas
            objectName: "abasDaLista"
            visible: ListaDeConversas.temAbas
            width: parent.width
            // A count, not the list of tabs: the list is made anew at every
            // change of the list's state, and a model of it rebuilt the tabs
            // each time (the focused one lost the focus with its item).
            Repeater {
                model: ListaDeConversas.temAbas ? 3 : 0
                delegate: AbaVexora {
                    id: aba
                    required property int index
                    readonly property var modelData: ListaDeConversas.abas[index] ?? ({})
                    readonly property bool atual: modelData.tipo === ListaDeConversas.abaAtual
                    objectName: "aba-" + modelData.tipo
                    width: abas.width / 3
                    height: 32
                    // The list says which tab is open; a click only asks for
                    // it, so the mark never leaves the list's own tab (an
                    // exclusive group would uncheck the others by assignment,
                    // ending their binding to it).
                    checkable: false
                    autoExclusive: false
                    checked: atual
                    Accessible.name: modelData.rotulo
                    onClicked: ListaDeConversas.irParaAba(index)
                    background: Rectangle {
                        color: "transparent"
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: aba.atual ? 2 : 1
                            color: aba.atual ? Tema.primaria : Tema.contornoVariante
                        }
                    }
                    contentItem: Label {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: aba.modelData.rotulo + (aba.modelData.total > 0 ? "  " + aba.modelData.total : "")
                        color: aba.atual ? Tema.primaria : Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                        font.weight: aba.atual ? Font.Bold : Font.Normal
                    }
                }
            }
        }

        // The messenger's section, from its own module (it has no trace
        // without a messenger account).
        Loader {
            id: secaoDasMensagens
            width: parent.width
            asynchronous: true
            // After the window's first frame: the start needs none of it.
            active: false
            source: "qrc:/qt/qml/Vexora/Mensageiro/SecaoMensagens.qml"
            Connections {
                target: secaoDasMensagens.Window.window
                enabled: !secaoDasMensagens.active
                function onFrameSwapped() { secaoDasMensagens.active = true }
            }
            // Its height follows the section, which is 0 without an account.
            visible: implicitHeight > 0
        }
        Connections {
            target: secaoDasMensagens.item
            ignoreUnknownSignals: true
            function onAbrindo() { gaveta.escolheu() }
        }
    }

    // --- the team's rooms ----------------------------------------------------
    // Loaded from the team space's module by address, so the list needs
    // none of it; it draws nothing while the person has no team rooms.
    Loader {
        id: secaoDaEquipe
        objectName: "carregadorDaSecaoEquipe"
        anchors { left: parent.left; right: parent.right; top: topo.bottom }
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 4
        height: status === Loader.Ready ? implicitHeight : 0
        // After the window's first frame: the start needs none of it.
        active: false
        source: "qrc:/qt/qml/Vexora/Equipe/SecaoEquipe.qml"
        Connections {
            target: secaoDaEquipe.Window.window
            enabled: !secaoDaEquipe.active
            function onFrameSwapped() { secaoDaEquipe.active = true }
        }
        // Its "abrindo" before a room opens, as a row's choice closes the drawer.
        onLoaded: item.abrindo.connect(gaveta.escolheu) // qmllint disable type
    }

    // --- the entries --------------------------------------------------------
    ListView {
        id: lista
        objectName: "listaDeConversas"
        anchors { left: parent.left; right: parent.right; top: secaoDaEquipe.bottom; bottom: pe.top }
        anchors.margins: 6
        anchors.topMargin: 4
        clip: true
        visible: count > 0
        model: ListaDeConversas
        // No reuse pool: pooled rows stay in the item tree, culled but
        // still found by automation and screen readers.
        reuseItems: false
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem { objectName: "rolagemDaLista" }
        Accessible.name: Idioma.t("Conversas")

        // The rows' tints, under every row (TintaDaLinha).
        Item {
            id: tintas
            z: -1
        }

        delegate: Loader {
            id: entrada
            required property int index
            required property string tipo
            required property string chave
            required property string rotulo
            required property int contagem
            required property bool recolhido
            required property bool pasta
            required property string idConversa
            required property string titulo
            required property string quando
            required property bool fixada
            required property bool codigo
            required property bool suporte
            required property bool gerando
            required property bool selecionada
            required property bool agrupada
            required property string origem
            required property bool soNoAparelho
            required property int ocultas
            required property string idDaEquipe
            required property bool compartilhada
            width: ListView.view.width
            sourceComponent: tipo === "cabecalho" ? compCabecalho
                           : tipo === "conversa" || tipo === "sala" ? compLinha
                           : tipo === "inicio" ? compInicio
                           : tipo === "mais" ? compMais : compFim
        }

        footer: Item {
            width: ListView.view.width
            height: ListaDeConversas.paginacao ? 40 : 0
            Botao {
                objectName: "carregarMais"
                visible: ListaDeConversas.paginacao
                anchors.centerIn: parent
                flat: true
                icone: "expandir"
                text: Idioma.t("Carregar mais") + " 50"
                Accessible.name: Idioma.t("Carregar mais") + " 50"
                onClicked: ListaDeConversas.carregarMais()
            }
        }
    }

    Component {
        id: compCabecalho
        CabecalhoDoGrupo {
            id: cabecalhoDaLista
            readonly property var d: parent
            camadaDeFundo: tintas
            chave: d ? d.chave : ""
            rotulo: d ? d.rotulo : ""
            contagem: d ? d.contagem : 0
            recolhido: d ? d.recolhido : false
            pasta: d ? d.pasta : false
            onAlternar: ListaDeConversas.alternarGrupo(cabecalhoDaLista.chave)
            onNova: ListaDeConversas.novaConversaNaPasta(cabecalhoDaLista.nomeDaPasta)
            onSoltouConversa: (id) => ListaDeConversas.pedirMover(id, cabecalhoDaLista.nomeDaPasta)
            onMenu: (px, py, comPosicao) => gaveta.menuDaPasta(cabecalhoDaLista, cabecalhoDaLista.nomeDaPasta, px, py, comPosicao)
        }
    }
    Component {
        id: compLinha
        LinhaDaConversa {
            id: linhaDaLista
            readonly property var d: parent
            camadaDeFundo: tintas
            idConversa: d ? d.idConversa : ""
            titulo: d ? d.titulo : ""
            quando: d ? d.quando : ""
            fixada: d ? d.fixada : false
            selecionada: d ? d.selecionada : false
            gerando: d ? d.gerando : false
            codigo: d ? d.codigo : false
            suporte: d ? d.suporte : false
            agrupada: d ? d.agrupada : true
            origem: d ? d.origem : ""
            soNoAparelho: d ? d.soNoAparelho : false
            compartilhada: d ? d.compartilhada : false
            readonly property bool sala: d ? d.tipo === "sala" : false
            semMenu: sala && !ListaDeConversas.menuDeSalas
            onAbrir: {
                if (sala) ListaDeConversas.abrirSala(linhaDaLista.idConversa, d.idDaEquipe)
                else ListaDeConversas.abrir(linhaDaLista.idConversa)
            }
            onMenu: (px, py) => {
                if (sala || compartilhada) gaveta.menuDaSala(linhaDaLista, linhaDaLista.idConversa, sala, px, py)
                else gaveta.menuDaConversa(linhaDaLista, linhaDaLista.idConversa, px, py)
            }
            // Dragged onto a folder header, it moves there: the row stays
            // faded and a chip with its title follows the pointer.
            opacity: arrasto.active ? 0.4 : 1
            DragHandler {
                id: arrasto
                target: null
                enabled: !linhaDaLista.sala
                onActiveChanged: {
                    if (active) gaveta._comecarArrasto(linhaDaLista.idConversa, linhaDaLista.titulo, centroid.scenePosition)
                    else gaveta._soltarArrasto()
                }
                onCentroidChanged: if (active) gaveta._moverArrasto(centroid.scenePosition)
            }
        }
    }
    Component {
        id: compInicio
        Row {
            height: 28
            spacing: 6
            leftPadding: 8
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: Idioma.t("Chats")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "contagemDosChats"
                visible: ListaDeConversas.chatsNaSecao > 0
                anchors.verticalCenter: parent.verticalCenter
                text: ListaDeConversas.chatsNaSecao
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10.5)
                font.weight: Font.Bold
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: lista.width - 90
                height: 1
                color: Tema.contornoVariante
            }
        }
    }
    Component {
        id: compFim
        Item {
            height: 9
            Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Tema.contornoVariante }
        }
    }
    Component {
        id: compMais
        Item {
            id: mais
            readonly property var d: parent
            height: 28
            BotaoDeFerramenta {
                objectName: "mais-" + (mais.d ? mais.d.chave : "")
                x: 20
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                text: Idioma.t("mais") + " " + (mais.d ? mais.d.ocultas : 0)
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                palette.buttonText: Tema.primaria
                Accessible.name: text
                onClicked: if (mais.d) ListaDeConversas.mostrarMais(mais.d.chave)
            }
        }
    }

    // In drawer mode the account menu sits at the foot (on wide windows
    // the rail holds it).
    Column {
        id: pe
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        Rectangle { visible: !gaveta.acoplada; width: parent.width; height: 1; color: Tema.contornoVariante }
        Loader {
            width: parent.width
            active: !gaveta.acoplada
            sourceComponent: MenuDaConta { }
        }
    }
    Connections {
        target: TrilhoDoApp
        enabled: !gaveta.acoplada
        function onFecharGaveta() { gaveta.escolheu() }
    }

    Label {
        objectName: "vazioDaLista"
        visible: lista.count === 0 && ListaDeConversas.carregou
        anchors.centerIn: lista
        text: Idioma.t("Nenhuma conversa ainda.")
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
    }

    // --- dragging a row onto a folder ----------------------------------------
    Rectangle {
        id: chip
        objectName: "chipDeArrasto"
        property string idConversa: ""
        property alias titulo: tituloDoChip.text
        visible: false
        z: 20
        width: Math.min(220, tituloDoChip.implicitWidth + 24)
        height: 28
        radius: 14
        color: Tema.superficieAlta
        border.color: Tema.primaria
        Drag.active: visible
        Drag.keys: ["vexora/conversa"]
        Drag.source: chip
        Drag.hotSpot.x: 10
        Drag.hotSpot.y: 14
        Label {
            id: tituloDoChip
            anchors.centerIn: parent
            width: parent.width - 20
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
    }
    function _comecarArrasto(id, titulo, p) {
        chip.idConversa = id
        chip.titulo = titulo
        _moverArrasto(p)
        chip.visible = true
    }
    function _moverArrasto(p) {
        const q = gaveta.mapFromItem(null, p.x, p.y)
        chip.x = q.x - 10
        chip.y = q.y - 14
    }
    function _soltarArrasto() {
        if (!chip.visible) return
        chip.Drag.drop()
        chip.visible = false
    }

    // --- menus and dialogs -------------------------------------------------
    property string _alvo: ""

    MenuNoPonteiro {
        id: menuDeEstilo
        objectName: "menuDeEstilo"
        titulo: Idioma.t("Estilo dos chats")
        itens: [
            { icone: "lista", rotulo: Idioma.t("Chats e pastas"), valor: "estilo-lista-direta",
              marcado: ListaDeConversas.estilo !== "abas" },
            { icone: "abas", rotulo: Idioma.t("Abas Chats/Local/Remoto"), valor: "estilo-lista-abas",
              marcado: ListaDeConversas.estilo === "abas" }
        ]
        onEscolhido: (v) => ListaDeConversas.definirEstilo(v === "estilo-lista-abas" ? "abas" : "nativo")
    }

    MenuNoPonteiro {
        id: menuDaLinha
        objectName: "menuDaConversa"
        onEscolhido: (v) => gaveta._acaoDaConversa(v)
    }

    function menuDaConversa(origem, id, px, py) {
        _alvo = id
        menuDaLinha.itens = ListaDeConversas.itensDoMenu(id)
        menuDaLinha.abrirEm(origem, px, py)
    }

    // A shared room's row, or a shared chat's: the team's room menu, from
    // its module by address like the section. A shared chat's menu has one
    // more row, "local", which leads to the chat's own menu.
    Loader {
        id: menuDaSalaSob
        objectName: "carregadorDoMenuDaSala"
        active: false
        source: "qrc:/qt/qml/Vexora/Equipe/MenuDaConversa.qml"
        onLoaded: {
            // Its details entry opens the room, as a tap on the row does.
            item.fora = [] // qmllint disable type
            item.abrirDados.connect(gaveta._abrirSalaDoMenu) // qmllint disable type
            item.extra.connect(gaveta._extraDaSala) // qmllint disable type
            item.aviso.connect(barra.mostrar) // qmllint disable type
        }
    }
    property var _menuDaSala: ({})
    property Item _origemDaSala: null
    property point _pontoDaSala
    function menuDaSala(origem, id, daSala, px, py) {
        _menuDaSala = ListaDeConversas.menuDaSala(id, daSala)
        const m = _menuDaSala
        if (!m.sala) {
            // The inbox no longer holds the room: a chat keeps its own menu.
            if (!daSala) menuDaConversa(origem, id, px, py)
            return
        }
        _alvo = id
        _origemDaSala = origem
        _pontoDaSala = Qt.point(px, py)
        menuDaSalaSob.active = true
        if (menuDaSalaSob.item) menuDaSalaSob.item.abrir(origem, px, py, m.registro, m.extras) // qmllint disable type
    }
    function _abrirSalaDoMenu() {
        if (_menuDaSala.sala) ListaDeConversas.abrirSala(_menuDaSala.sala, _menuDaSala.equipe)
    }
    function _extraDaSala(valor) {
        if (valor === "local" && _alvo !== "")
            menuDaConversa(_origemDaSala ? _origemDaSala : gaveta, _alvo, _pontoDaSala.x, _pontoDaSala.y)
    }

    function _acaoDaConversa(valor) {
        const id = _alvo
        if (valor === "pessoas") ListaDeConversas.adicionarPessoas(id)
        else if (valor === "pin") ListaDeConversas.pedirFixar(id)
        else if (valor === "janela") ListaDeConversas.abrirEmJanela(id)
        else if (valor === "lado") ListaDeConversas.abrirAoLado(id)
        else if (valor === "nuvem") {
            const sobe = !ListaDeConversas.sincronizaNaConta(id)
            dialogoSob.popup().abrir("nuvem", sobe ? Idioma.t("Mandar para a nuvem?") : Idioma.t("Tirar da nuvem?"),
                sobe ? Idioma.t("Esta conversa sobe para a sua conta como uma conversa NOVA. A versão antiga, se existir, continua lá separada — juntar as duas exigiria escolher qual mensagem vale.")
                     : Idioma.t("Esta conversa passa a viver só neste aparelho. O que já subiu continua na sua conta, mas para de ser baixado por cima daqui."),
                false, "", "", [
                    { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                    { valor: "sim", rotulo: sobe ? Idioma.t("Mandar") : Idioma.t("Tirar"), principal: true }
                ])
        }
        else if (valor === "pasta") _abrirMover(id)
        else if (valor === "rename") {
            dialogoSob.popup().abrir("renomear", Idioma.t("Renomear conversa"), "", true, ListaDeConversas.tituloDe(id), "", [
                { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                { valor: "salvar", rotulo: Idioma.t("Salvar"), principal: true }
            ])
        } else if (valor === "delete") ListaDeConversas.perguntarApagar(id)
    }

    function _confirmarApagar(id, sincronizada) {
        _alvo = id
        dialogoSob.popup().abrir("apagar", Idioma.t("Apagar conversa?"),
            sincronizada ? Idioma.t("Esta conversa está sincronizada. Ao apagar, ela será removida da sua conta e dos outros aparelhos para não voltar na próxima sincronização.")
                         : "Isso remove as mensagens deste aparelho.",
            false, "", "", [
                { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                { valor: "apagar", rotulo: sincronizada ? Idioma.t("Apagar em todos os aparelhos") : Idioma.t("Apagar"),
                  principal: true, perigo: true }
            ])
    }

    // Move to a folder.
    SobDemanda {
        id: painelSob
        sourceComponent: Component {
            Popup {
                id: painelMover
                objectName: "painelMover"
                property string atual: ""
                property var pastas: []
                readonly property var opcoes: {
                    const r = [{ nome: "", rotulo: Idioma.t("Sem pasta"), icone: "semPasta" }]
                    for (let i = 0; i < pastas.length; ++i) r.push({ nome: pastas[i], rotulo: pastas[i], icone: "pasta" })
                    return r
                }
                width: 300
                padding: 8
                modal: true
                focus: true
                anchors.centerIn: Overlay.overlay
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                palette.window: Tema.superficie
                palette.windowText: Tema.sobreSuperficie
                background: Rectangle { color: Tema.superficie; radius: 14; border.color: Tema.contornoVariante }
                contentItem: Column {
                    Text {
                        text: Idioma.t("Mover para pasta")
                        padding: 10
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(15)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Repeater {
                        model: painelMover.opcoes
                        delegate: LinhaDeBotao {
                            required property var modelData
                            objectName: "mover-" + modelData.nome
                            width: painelMover.availableWidth
                            highlighted: modelData.nome === painelMover.atual
                            icone: modelData.icone
                            text: modelData.rotulo
                            rightPadding: 36
                            Accessible.name: modelData.rotulo
                            Accessible.selected: highlighted
                            onClicked: { painelMover.close(); ListaDeConversas.pedirMover(gaveta._alvo, modelData.nome) }
                            // The folder the conversation is in now.
                            Icone {
                                visible: parent.highlighted
                                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                nome: "certo"
                                cor: Tema.primaria
                                lado: 16
                            }
                        }
                    }
                    Rectangle { width: painelMover.availableWidth; height: 1; color: Tema.contornoVariante }
                    LinhaDeBotao {
                        objectName: "mover-nova"
                        width: painelMover.availableWidth
                        icone: "pastaNova"
                        text: Idioma.t("Nova pasta...")
                        Accessible.name: Idioma.t("Nova pasta...")
                        onClicked: {
                            painelMover.close()
                            dialogoSob.popup().abrir("novaPasta", Idioma.t("Nova pasta"), "", true, "", Idioma.t("Nome da pasta"), [
                                { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                                { valor: "criar", rotulo: Idioma.t("Criar"), principal: true }
                            ])
                        }
                    }
                }
            }
        }
    }

    function _abrirMover(id) {
        _alvo = id
        const painel = painelSob.popup()
        painel.atual = ListaDeConversas.pastaDe(id)
        painel.pastas = ListaDeConversas.pastasParaMover()
        painel.open()
    }

    // Folder menu and its actions.
    property string _pastaAlvo: ""
    MenuNoPonteiro {
        id: menuDaPastaPopup
        objectName: "menuDaPasta"
        onEscolhido: (v) => gaveta._acaoDaPasta(v)
    }
    property Item _origemDaPasta: null
    function menuDaPasta(origem, nome, px, py, comPosicao) {
        _pastaAlvo = nome
        _origemDaPasta = origem
        menuDaPastaPopup.titulo = comPosicao ? "" : nome
        menuDaPastaPopup.itens = ListaDeConversas.itensDoMenuDaPasta(nome)
        menuDaPastaPopup.abrirEm(origem, px, py)
    }
    function _acaoDaPasta(valor) {
        const nome = _pastaAlvo
        if (valor === "detalhes") {
            if (_origemDaPasta) fichaSob.popup().abrirEm(_origemDaPasta, ListaDeConversas.fichaDaPasta(nome))
        } else if (valor === "renomear") {
            dialogoSob.popup().abrir("renomearPasta", Idioma.t("Renomear pasta"), "", true, nome, "", [
                { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                { valor: "renomear", rotulo: Idioma.t("Renomear"), principal: true }
            ])
        } else if (valor === "aparelhos") ListaDeConversas.abrirNosMeusAparelhos(nome)
        else if (valor === "sincronizar") ListaDeConversas.pedirRessincronizar()
        else if (valor === "excluir") ListaDeConversas.perguntarExclusaoDaPasta(nome)
    }
    function _perguntarExclusao(nome, quantidade) {
        _pastaAlvo = nome
        if (quantidade < 1) {
            dialogoSob.popup().abrir("excluirVazia", Idioma.t("Excluir pasta?"),
                Idioma.t("A pasta") + " \"" + nome + "\" " + Idioma.t("está vazia e será removida."), false, "", "", [
                    { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                    { valor: "excluir", rotulo: Idioma.t("Excluir"), principal: true, perigo: true }
                ])
        } else {
            dialogoSob.popup().abrir("excluirCheia", Idioma.t("Esta pasta tem conversas dentro"),
                "\"" + nome + "\" " + Idioma.t("guarda") + " " + quantidade + " "
                    + Idioma.t(quantidade === 1 ? "conversa" : "conversas") + ". " + Idioma.t("O que faço com elas?"),
                false, "", "", [
                    { valor: "cancelar", rotulo: Idioma.t("Cancelar") },
                    { valor: "tirar", rotulo: Idioma.t("Tirar da pasta e excluir") },
                    { valor: "levar", rotulo: Idioma.t("Excluir tudo"), perigo: true }
                ])
        }
    }

    SobDemanda {
        id: fichaSob
        sourceComponent: Component {
            FichaDaPasta { id: ficha }
        }
    }

    SobDemanda {
        id: dialogoSob
        sourceComponent: Component {
            DialogoDaLista {
                id: dialogo
                property string pergunta: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                function abrir(qual, titulo, corpoDoDialogo, campo, texto, dica, botoesDoDialogo) {
                    pergunta = qual
                    title = titulo
                    corpo = corpoDoDialogo
                    comCampo = campo
                    dialogo.texto = texto
                    dicaDoCampo = dica
                    botoes = botoesDoDialogo
                    open()
                }
                onRespondido: (valor, texto) => {
                    if (valor === "cancelar") return
                    if (pergunta === "renomear") ListaDeConversas.pedirRenomear(gaveta._alvo, texto)
                    else if (pergunta === "apagar") ListaDeConversas.pedirApagar(gaveta._alvo)
                    else if (pergunta === "nuvem") ListaDeConversas.pedirAlternarNuvem(gaveta._alvo)
                    else if (pergunta === "novaPasta") ListaDeConversas.pedirNovaPasta(gaveta._alvo, texto)
                    else if (pergunta === "renomearPasta") ListaDeConversas.pedirRenomearPasta(gaveta._pastaAlvo, texto)
                    else if (pergunta === "excluirVazia") ListaDeConversas.pedirExcluirPasta(gaveta._pastaAlvo, "")
                    else if (pergunta === "excluirCheia") ListaDeConversas.pedirExcluirPasta(gaveta._pastaAlvo, valor)
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "barraDaLista"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 10
    }
}
