import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos
import Vexora.Extensoes

// "Habilidades": the account's skills, its connections and the MCP servers
// in three tabs with counters; one search text for the three, and each
// tab's filter chips. With `categoriaFixa` it is one section of the
// personalisation hub: that category alone, the skills as cards, and the
// hub's search when `buscaDeFora`.
Rectangle {
    id: pagina
    objectName: "HabilidadesPage"
    color: embutida ? "transparent" : Tema.fundo
    property int abaInicial: 0
    property string categoriaFixa: ""
    property bool buscaDeFora: false
    property string textoDaBusca: ""
    readonly property bool embutida: categoriaFixa !== ""
    readonly property HabilidadesPageState estado: vm
    readonly property bool estreita: (Window.window ? Window.window.width : width) < 420
    readonly property var categorias: ["habilidade", "conexao", "mcp"]
    readonly property int abaVista: embutida ? Math.max(0, categorias.indexOf(categoriaFixa)) : vm.aba
    readonly property real larguraDoMiolo: Math.min(width, 980)
    readonly property bool buscaVazia: vm.busca.trim() === ""

    HabilidadesPageState {
        id: vm
        categoriaFixa: pagina.categoriaFixa
        colunas: pagina.embutida ? PecasPersonalizar.colunas(pagina.larguraDoMiolo - 48) : 1
    }
    Binding { target: vm; property: "busca"; value: pagina.textoDaBusca; when: pagina.buscaDeFora }
    Component.onCompleted: vm.abaInicial = pagina.abaInicial

    readonly property var chipsDaAba: ({
        "habilidade": [["todos", "Todos"], ["ativas", "Ativas"], ["disponiveis", "Disponíveis"]],
        "conexao": [["todos", "Todos"], ["conectado", "Conectado"], ["desconectado", "Desconectado"]],
        "mcp": [["todos", "Todos"], ["ativas", "Ativas"], ["local", "Local"], ["remoto", "Remoto"]]
    })
    readonly property var dicaDaBusca: ({ "habilidade": "Buscar habilidade", "conexao": "Buscar conexão ou conta",
                                          "mcp": "Buscar servidor ou ferramenta MCP" })

    function corDoStatus(nome) {
        return nome === "erro" ? Tema.erro : nome === "verde" ? "#16A34A" : Tema.sobreSuperficieVariante
    }
    function abrirFicha(id) {
        if (id) fichaDaHabilidade.popup().abrir(id)
    }
    function abrirProvedor(nome) { fichaDoProvedor.popup().abrir(nome) }

    Connections {
        target: vm
        function onAvisar(texto, tipo) { aviso.mostrar(texto, tipo) }
        function onPergunta(vez, tipo, dados) {
            if (tipo === "numero") escolha.popup().abrir(vez, dados.titulo, dados.opcoes)
            else if (tipo === "confirmar") confirmacao.popup().abrir(vez, dados.titulo, dados.texto)
            else if (tipo === "modoWhatsapp") modoWhatsapp.popup().abrir(vez)
            else if (tipo === "whatsappApi") formWhatsapp.popup().abrir(vez)
            else if (tipo === "banco") formBanco.popup().abrir(vez)
            else if (tipo === "email") formEmail.popup().abrir(vez)
            else vm.responder(vez, null)
        }
    }

    BarraDeAbas {
        id: abas
        objectName: "habilidades-abas"
        visible: !pagina.embutida
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 44 : 0
        currentIndex: vm.aba
        onCurrentIndexChanged: vm.aba = currentIndex
        background: Rectangle {
            color: Tema.barraDoApp
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        }
        RotuloAba {
            objectName: "habilidades-aba-habilidade"
            icone: "peca"
            rotulo: Idioma.t("Habilidades")
            contagem: vm.ativas
            estreita: pagina.estreita
        }
        RotuloAba {
            objectName: "habilidades-aba-conexao"
            icone: "elo"
            rotulo: Idioma.t("Conexões")
            contagem: vm.conexoes
            estreita: pagina.estreita
        }
        RotuloAba {
            objectName: "habilidades-aba-mcp"
            icone: "hub"
            rotulo: "MCP"
            contagem: vm.mcpLigados
            estreita: pagina.estreita
        }
    }

    IndicadorDeEspera {
        objectName: "habilidades-carregando"
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }

    // The summary, the search, the chips and the load's sentence of one tab.
    component CabecaDaAba: Column {
        id: cabeca
        property string categoria: "habilidade"
        property bool semEntradas: false
        width: parent ? parent.width : 0
        spacing: 10
        topPadding: 12
        bottomPadding: 4
        Flow {
            visible: !pagina.embutida
            x: 24
            width: cabeca.width - 48
            spacing: 18
            Repeater {
                model: cabeca.categoria === "mcp"
                       ? [["servidor", vm.mcpServidores, "Servidores"], ["certo", vm.mcpLigados, "Ativas"], ["ajustes", vm.mcpFerramentas, "ferramentas"]]
                       : cabeca.categoria === "conexao"
                       ? [["elo", vm.resumo.conectadas, "Conectado"], ["pessoa", vm.resumo.contas, "Contas"], ["certo", vm.resumo.ativasConexao, "Ativas"]]
                       : [["certo", vm.resumo.ativas, "Ativas"], ["peca", vm.resumo.disponiveis, "Disponíveis"], ["lista", vm.resumo.total, "Total"]]
                Row {
                    required property var modelData
                    spacing: 5
                    Icone { anchors.verticalCenter: parent.verticalCenter; nome: modelData[0]; cor: Tema.primaria; lado: 16 }
                    Texto {
                        objectName: "resumo-" + cabeca.categoria + "-" + modelData[2]
                        text: modelData[1] + " " + Idioma.t(modelData[2])
                        negrito: true
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
        CampoDeTexto {
            id: busca
            objectName: "habilidades-busca-" + cabeca.categoria
            visible: !pagina.buscaDeFora
            x: 24
            width: cabeca.width - 48
            height: 42
            text: vm.busca
            onTextEdited: vm.busca = text
            leftPadding: 32
            rightPadding: limpar.visible ? 36 : 12
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.name: Idioma.t(pagina.dicaDaBusca[cabeca.categoria])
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
            Label {
                visible: busca.text === "" && !busca.preeditText
                anchors { left: parent.left; leftMargin: busca.leftPadding; verticalCenter: parent.verticalCenter }
                text: Idioma.t(pagina.dicaDaBusca[cabeca.categoria])
                color: Tema.sobreSuperficieVariante
                font: busca.font
                Accessible.ignored: true
            }
            BotaoDeFerramenta {
                id: limpar
                objectName: "habilidades-limpar-" + cabeca.categoria
                visible: busca.text !== ""
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                icone: "fechar"
                dica: Idioma.t("Limpar")
                Accessible.name: Idioma.t("Limpar")
                onClicked: { vm.busca = ""; busca.forceActiveFocus() }
            }
        }
        Flickable {
            visible: !pagina.embutida || cabeca.categoria !== "habilidade"
            x: 24
            width: cabeca.width - 48
            height: 39
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chips
                spacing: 6
                Repeater {
                    model: pagina.chipsDaAba[cabeca.categoria]
                    Botao {
                        required property var modelData
                        readonly property bool escolhido: (vm.filtros[cabeca.categoria] || "todos") === modelData[0]
                        objectName: "habilidades-filtro-" + cabeca.categoria + "-" + modelData[0]
                        height: 34
                        highlighted: escolhido
                        text: Idioma.t(modelData[1])
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: escolhido
                        onClicked: vm.escolherFiltro(cabeca.categoria, modelData[0])
                    }
                }
            }
        }
        Texto {
            objectName: "habilidades-mensagem-" + cabeca.categoria
            visible: cabeca.categoria !== "mcp" && text !== ""
            x: 24
            width: cabeca.width - 48
            topPadding: 8
            bottomPadding: 8
            horizontalAlignment: Text.AlignHCenter
            text: vm.erroDaCarga !== "" ? vm.erroDaCarga : cabeca.semEntradas ? Idioma.t("Nada por aqui ainda.") : ""
            fraco: true
            tamanho: 13
        }
    }

    // A small tile with an entry's icon; a progress indicator while it is
    // being switched.
    component Tile: Rectangle {
        property string icone: ""
        property bool ativo: false
        property bool girando: false
        width: 32
        height: 32
        radius: 8
        color: ativo ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12) : Tema.superficieAlta
        Accessible.ignored: true
        Icone {
            visible: !parent.girando && ConjuntoDeIcones.tem(parent.icone)
            anchors.centerIn: parent
            nome: parent.icone
            cor: parent.ativo ? Tema.primaria : Tema.sobreSuperficieVariante
            lado: 18
        }
        // A mark outside the set (a maker's letter) as text.
        Label {
            visible: !parent.girando && !ConjuntoDeIcones.tem(parent.icone)
            anchors.centerIn: parent
            text: parent.icone
            color: parent.ativo ? Tema.primaria : Tema.sobreSuperficieVariante
            font.pixelSize: 16
            Accessible.ignored: true
        }
        IndicadorDeEspera {
            visible: parent.girando
            running: visible
            anchors.centerIn: parent
            width: 24
            height: 24
            Accessible.name: Idioma.t("Carregando")
        }
    }

    // An icon that only says something: its tooltip is what it says.
    component Sinal: Icone {
        property string dica: ""
        property bool primaria: false
        lado: 18
        cor: primaria ? Tema.primaria : Tema.sobreSuperficieVariante
        Accessible.ignored: false
        Accessible.role: Accessible.StaticText
        Accessible.name: dica
        HoverHandler { id: sobre }
        ToolTip.visible: sobre.hovered && dica !== ""
        ToolTip.text: dica
        ToolTip.delay: 500
    }

    // Pulled down past its top, a list loads the catalogue again.
    component ListaDaAba: ListView {
        id: listaDaAba
        clip: true
        cacheBuffer: 400
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        onDragEnded: if (contentY < originY - 72) vm.recarregar()
    }

    // ------------------------------------------------------------- skills

    ListaDaAba {
        id: listaDeHabilidades
        objectName: "habilidades-corpo-habilidade"
        visible: !vm.carregando && pagina.abaVista === 0
        anchors { left: parent.left; right: parent.right; top: abas.bottom; bottom: parent.bottom }
        model: vm.linhasDasHabilidades // qmllint disable
        header: Item {
            width: listaDeHabilidades.width
            height: cabecaDasHabilidades.implicitHeight
            CabecaDaAba {
                id: cabecaDasHabilidades
                x: (parent.width - width) / 2
                width: pagina.larguraDoMiolo
                categoria: "habilidade"
                semEntradas: vm.semHabilidades
            }
        }
        footer: Item { width: 1; height: 32 }
        delegate: CargaDaLinha {
            required property var model
            x: (listaDeHabilidades.width - pagina.larguraDoMiolo) / 2 + 24
            width: pagina.larguraDoMiolo - 48
            linha: model
            sourceComponent: model.tipo === "linha" ? cLinhaDeHabilidade : model.tipo === "titulo" ? cTituloDaSecao : cParDeCartoes
        }
    }

    Component {
        id: cLinhaDeHabilidade
        LinhaVexora {
            id: linha
            readonly property var m: (parent as CargaDaLinha)?.linha ?? null
            readonly property string idDaEntrada: m ? (m.id ?? "") : ""
            readonly property string fim: m ? (m.fim ?? "") : ""
            readonly property bool ligada: m ? m.ligada === true : false
            readonly property string dicaDoFim: m ? (m.dica ?? "") : ""
            objectName: "habilidade-linha-" + idDaEntrada
            width: parent ? parent.width : 0
            height: 64
            text: m ? (m.titulo ?? "") : ""
            Accessible.name: text
            Accessible.description: m ? (m.subtitulo ?? "") : ""
            onClicked: pagina.abrirFicha(idDaEntrada)
            background: Rectangle {
                color: linha.down ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
                Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
            }
            contentItem: Item { // qmllint disable deferred-property-id
                Tile {
                    id: tile
                    anchors.verticalCenter: parent.verticalCenter
                    icone: linha.m ? (linha.m.icone ?? "") : ""
                    ativo: linha.ligada
                    girando: vm.alternando !== "" && vm.alternando === linha.idDaEntrada
                    objectName: "habilidade-tile-" + linha.idDaEntrada
                }
                Column {
                    anchors { left: tile.right; leftMargin: 12; right: fimDaLinha.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Label {
                        width: parent.width
                        text: linha.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Label {
                        width: parent.width
                        text: linha.Accessible.description
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                }
                Item {
                    id: fimDaLinha
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: chave.visible ? chave.implicitWidth : 28
                    height: 32
                    Sinal {
                        objectName: "habilidade-info-" + linha.idDaEntrada
                        visible: linha.fim !== "chave"
                        anchors.centerIn: parent
                        nome: linha.fim === "integrada" ? "certo" : "info"
                        primaria: linha.fim === "integrada"
                        dica: linha.dicaDoFim
                    }
                    Interruptor {
                        id: chave
                        objectName: "habilidade-chave-" + linha.idDaEntrada
                        visible: linha.fim === "chave"
                        anchors.centerIn: parent
                        scale: 0.8
                        // The asked state while it travels, then the stored one.
                        readonly property bool mostrada: vm.alternando === linha.idDaEntrada ? !linha.ligada : linha.ligada
                        checked: mostrada
                        enabled: vm.alternando === ""
                        Accessible.name: linha.text
                        onToggled: {
                            vm.alternar(linha.idDaEntrada, checked)
                            checked = Qt.binding(() => mostrada)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: cTituloDaSecao
        TituloSecaoPersonalizar {
            readonly property var m: (parent as CargaDaLinha)?.linha ?? null
            objectName: "habilidades-secao-" + (m ? m.chave : "")
            width: parent ? parent.width : 0
            bottomPadding: 6
            titulo: m ? (m.titulo ?? "") : ""
            contagem: m ? (m.contagem ?? 0) : 0
            compacto: m ? m.compacto === true : false
        }
    }

    Component {
        id: cParDeCartoes
        GradePersonalizar {
            readonly property var m: (parent as CargaDaLinha)?.linha ?? null
            width: parent ? parent.width : 0
            modelo: m ? (m.cartoes ?? []) : []
            cartao: cCartaoDeHabilidade
        }
    }

    Component {
        id: cCartaoDeHabilidade
        CartaoPersonalizar {
            id: cartao
            readonly property var d: (parent as CargaDoCartao)?.dados ?? ({})
            readonly property string idDaEntrada: d.id ?? ""
            objectName: "habilidade-cartao-" + idDaEntrada
            width: parent ? parent.width : 0
            icone: d.icone ?? ""
            titulo: d.titulo ?? ""
            descricao: d.subtitulo ?? ""
            chave: idDaEntrada
            apagado: d.apagado === true
            estado: d.estado ?? ""
            onClicked: pagina.abrirFicha(idDaEntrada)
            IndicadorDeEspera {
                visible: cartao.d.fim === "progresso"
                running: visible
                width: 28
                height: 28
                Accessible.name: Idioma.t("Carregando")
            }
            Sinal {
                objectName: "habilidade-sinal-" + cartao.idDaEntrada
                visible: cartao.d.fim === "integrada" || cartao.d.fim === "ativa" || cartao.d.fim === "info"
                nome: cartao.d.fim === "integrada" || cartao.d.fim === "ativa" ? "certo" : "info"
                primaria: cartao.d.fim !== "info"
                dica: cartao.d.dica ?? ""
            }
            BotaoDeFerramenta {
                objectName: "habilidade-ligar-" + cartao.idDaEntrada
                visible: cartao.d.fim === "ligar"
                enabled: vm.alternando === ""
                icone: "somar"
                dica: cartao.d.dica ?? ""
                Accessible.name: cartao.d.dica ?? ""
                onClicked: vm.alternar(cartao.idDaEntrada, true)
            }
        }
    }

    // -------------------------------------------------------- connections

    ListaDaAba {
        id: listaDeConexoes
        objectName: "habilidades-corpo-conexao"
        visible: !vm.carregando && pagina.abaVista === 1
        anchors { left: parent.left; right: parent.right; top: abas.bottom; bottom: parent.bottom }
        model: vm.linhasDasConexoes // qmllint disable
        header: Item {
            width: listaDeConexoes.width
            height: cabecaDasConexoes.implicitHeight
            CabecaDaAba {
                id: cabecaDasConexoes
                x: (parent.width - width) / 2
                width: pagina.larguraDoMiolo
                categoria: "conexao"
                semEntradas: vm.semConexoes
            }
        }
        footer: Item {
            width: listaDeConexoes.width
            height: rodape.implicitHeight + 32
            Column {
                id: rodape
                x: (parent.width - pagina.larguraDoMiolo) / 2 + 24
                width: pagina.larguraDoMiolo - 48
                topPadding: 16
                spacing: 16
                Loader {
                    id: cargaDosConectores
                    objectName: "habilidades-conectores-oficiais"
                    width: parent.width
                    active: vm.conectoresOficiais !== "" && pagina.buscaVazia
                    visible: active
                    source: vm.conectoresOficiais
                    Connections {
                        target: cargaDosConectores.item
                        ignoreUnknownSignals: true
                        function onAvisar(texto) { aviso.mostrar(texto, "erro") }
                    }
                }
                ObsidianCartao {
                    visible: pagina.buscaVazia
                    width: parent.width
                }
            }
        }
        delegate: LinhaVexora {
            id: provedor
            required property string nome
            required property string icone
            required property string status
            required property string cor
            required property string acao
            required property string dica
            objectName: "conexao-linha-" + nome
            x: (listaDeConexoes.width - pagina.larguraDoMiolo) / 2 + 24
            width: pagina.larguraDoMiolo - 48
            height: 64
            text: nome
            Accessible.name: nome
            Accessible.description: status
            onClicked: pagina.abrirProvedor(nome)
            background: Rectangle {
                color: provedor.down ? Tema.foco : provedor.hovered ? Tema.pairar : "transparent"
                Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
            }
            contentItem: Item { // qmllint disable deferred-property-id
                Tile {
                    id: tileDoProvedor
                    anchors.verticalCenter: parent.verticalCenter
                    icone: provedor.icone
                    ativo: provedor.cor === "verde"
                }
                Column {
                    anchors { left: tileDoProvedor.right; leftMargin: 12; right: acaoDoProvedor.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Label {
                        width: parent.width
                        text: provedor.nome
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "conexao-status-" + provedor.nome
                        width: parent.width
                        text: provedor.status
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: pagina.corDoStatus(provedor.cor)
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                }
                BotaoDeFerramenta {
                    id: acaoDoProvedor
                    objectName: "conexao-acao-" + provedor.nome
                    visible: provedor.acao !== ""
                    enabled: !vm.ocupado
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    icone: provedor.acao === "desconectar" ? "certo" : "elo"
                    dica: provedor.dica
                    Accessible.name: provedor.dica
                    onClicked: provedor.acao === "desconectar" ? vm.desconectar(provedor.nome) : vm.conectar(provedor.nome)
                }
            }
        }
    }

    // ---------------------------------------------------------------- MCP

    MeusServidoresMcp {
        id: secaoMcp
        objectName: "habilidades-corpo-mcp"
        visible: !vm.carregando && pagina.abaVista === 2
        anchors { left: parent.left; right: parent.right; top: abas.bottom; bottom: parent.bottom }
        busca: vm.busca
        filtro: vm.filtroMcp
        habilidades: vm.habilidadesMcp
        cabecalhoDaPagina: Component { CabecaDaAba { categoria: "mcp"; width: secaoMcp.width } }
        onAvisar: (texto) => aviso.mostrar(texto, "")
        onFichaDaHabilidade: (h) => pagina.abrirFicha(h ? h.id : "")
    }

    // ------------------------------------------------------------ dialogs

    SobDemanda {
        id: fichaDaHabilidade
        sourceComponent: FichaDaHabilidade { estado: vm }
    }
    SobDemanda {
        id: fichaDoProvedor
        sourceComponent: FichaDoProvedor {
            estado: vm
            onFichaDoItem: (id) => pagina.abrirFicha(id)
        }
    }
    SobDemanda {
        id: escolha
        sourceComponent: EscolhaDaConexao { estado: vm }
    }
    SobDemanda {
        id: confirmacao
        sourceComponent: ConfirmacaoDaConexao { estado: vm }
    }
    SobDemanda {
        id: modoWhatsapp
        sourceComponent: ModoDoWhatsapp { estado: vm }
    }
    SobDemanda {
        id: formWhatsapp
        sourceComponent: FormularioWhatsapp { estado: vm }
    }
    SobDemanda {
        id: formBanco
        sourceComponent: FormularioBanco {
            estado: vm
            onAbrirMcp: Qt.callLater(() => vm.aba = 2) // qmllint disable type
        }
    }
    SobDemanda {
        id: formEmail
        sourceComponent: FormularioEmail { estado: vm }
    }

    // The page's transient notice; a connection's mark comes with its sign.
    Rectangle {
        id: aviso
        objectName: "habilidades-aviso"
        property string tipo: ""
        z: 10
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        width: Math.min(linhaDoAviso.implicitWidth + 32, pagina.width - 32)
        height: linhaDoAviso.implicitHeight + 20
        visible: opacity > 0
        opacity: 0
        radius: Tema.raioDaBarra
        color: Tema.superficie
        border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.8)
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Row {
            id: linhaDoAviso
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                visible: aviso.tipo !== ""
                width: 20
                height: 20
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                color: aviso.tipo === "erro" ? Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.18) : "#BBF7D0"
                Accessible.ignored: true
                Icone {
                    anchors.centerIn: parent
                    nome: aviso.tipo === "erro" ? "aviso" : "certo"
                    cor: aviso.tipo === "erro" ? Tema.erro : "#15803D"
                    lado: 14
                }
            }
            Text {
                id: textoDoAviso
                objectName: "textoDaBarra"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, pagina.width - 100)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
        Timer { id: someAviso; interval: 4000; onTriggered: aviso.opacity = 0 }
        function mostrar(texto, tipo) {
            aviso.tipo = tipo || ""
            textoDoAviso.text = texto
            aviso.opacity = 1
            someAviso.restart()
        }
    }
}
