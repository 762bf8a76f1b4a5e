import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The MCP tab's section (`_MeusServidoresMcp`): "Meus servidores" with the
// account's sync state, one row per configured server, then the service's
// catalogue by category. One list: the page's summary, search and chips
// come in as its header.
Item {
    id: raiz
    objectName: "MeusServidoresMcp"
    property alias estado: vm
    property string busca: ""
    property string filtro: "todos"
    property var habilidades: []
    property Component cabecalhoDaPagina: null
    // Opens the page's sheet of one account skill.
    signal fichaDaHabilidade(var habilidade)
    signal avisar(string texto)

    MeusServidoresMcpState {
        id: vm
        busca: raiz.busca
        filtro: raiz.filtro
        habilidades: raiz.habilidades
        onAvisar: (texto) => raiz.avisar(texto)
    }

    function corDe(nome) {
        return nome === "verde" ? "#16A34A" : nome === "ambar" ? "#D97706" : nome === "erro" ? Tema.erro : Tema.sobreSuperficieVariante
    }

    ListView {
        id: lista
        objectName: "mcp-lista"
        anchors.fill: parent
        clip: true
        model: vm.linhas // qmllint disable
        cacheBuffer: 400
        ScrollBar.vertical: BarraDeRolagem {}
        header: Column {
            width: lista.width
            Loader {
                width: parent.width
                sourceComponent: raiz.cabecalhoDaPagina
                active: raiz.cabecalhoDaPagina !== null
            }
            Item {
                x: 24
                width: parent.width - 48
                height: 52
                Texto {
                    id: tituloDaSecao
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    text: Idioma.t("Meus servidores")
                    tamanho: 16
                    negrito: true
                    wrapMode: Text.NoWrap
                    Accessible.role: Accessible.Heading
                }
                Rectangle {
                    id: pilula
                    anchors { left: tituloDaSecao.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    width: Math.max(22, contagem.implicitWidth + 12)
                    height: 20
                    radius: 10
                    color: Tema.superficieAlta
                    Texto {
                        id: contagem
                        objectName: "mcp-contagem"
                        anchors.centerIn: parent
                        text: vm.listados
                        tamanho: 11
                        negrito: true
                        wrapMode: Text.NoWrap
                        Accessible.name: vm.listados + " " + Idioma.t("servidores")
                    }
                }
                Icone {
                    id: nuvem
                    objectName: "mcp-nuvem"
                    anchors { left: pilula.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    nome: vm.nuvem === "feita" ? "nuvem" : vm.nuvem === "sincronizando" ? "sync" : "nuvemFora"
                    cor: vm.nuvemComErro ? Tema.erro : Tema.sobreSuperficieVariante
                    lado: 18
                    Accessible.ignored: false
                    Accessible.role: Accessible.StaticText
                    Accessible.name: vm.dicaDaNuvem
                    HoverHandler { id: sobreANuvem }
                    ToolTip.visible: sobreANuvem.hovered
                    ToolTip.text: vm.dicaDaNuvem
                }
                BotaoDeFerramenta {
                    objectName: "mcp-sincronizar"
                    visible: vm.podeSincronizar
                    anchors { left: nuvem.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
                    icone: "atualizar"
                    dica: Idioma.t("Sincronizar agora")
                    Accessible.name: Idioma.t("Sincronizar agora")
                    onClicked: vm.sincronizar()
                }
                Botao {
                    objectName: "mcp-adicionar"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: "+  " + Idioma.t("Adicionar servidor MCP")
                    Accessible.name: Idioma.t("Adicionar servidor MCP")
                    onClicked: raiz.abrirFormulario("", "")
                }
            }
        }
        footer: Item { width: 1; height: 32 }

        delegate: CargaDaLinha {
            required property var model
            linha: model
            sourceComponent: model.tipo === "servidor" ? cServidor : model.tipo === "vazio" ? cVazio
                             : model.tipo === "carregando" ? cCarregando : model.tipo === "erroDaLoja" ? cErroDaLoja
                             : model.tipo === "tituloDaLoja" ? cTituloDaLoja : model.tipo === "categoria" ? cCategoria : cCartao
        }
    }

    Component {
        id: cServidor
        LinhaVexora {
            id: linha
            readonly property var m: (parent as CargaDaLinha)?.linha ?? null
            readonly property string chave: m ? (m.chave ?? "") : ""
            readonly property string slug: m ? (m.slug ?? "") : ""
            readonly property string titulo: m ? (m.titulo ?? "") : ""
            readonly property string subtitulo: m ? (m.subtitulo ?? "") : ""
            readonly property string cor: m ? (m.cor ?? "") : ""
            readonly property string icone: m ? (m.icone ?? "") : ""
            readonly property bool ligado: m ? m.ligado === true : false
            readonly property bool realce: m ? m.realce === true : false
            readonly property bool alternavel: m ? m.alternavel === true : false
            readonly property bool atualizacao: m ? m.atualizacao === true : false
            readonly property bool reconectar: m ? m.reconectar === true : false
            objectName: chave
            x: 16
            width: lista.width - 32
            height: 62
            focusPolicy: Qt.StrongFocus
            Accessible.name: titulo + ", " + subtitulo
            Accessible.onPressAction: linha.clicked()
            onClicked: raiz.abrirFicha(slug)
            Keys.onReturnPressed: linha.clicked()
            Keys.onEnterPressed: linha.clicked()
            background: Rectangle {
                radius: 10
                color: linha.down ? Tema.foco : (linha.hovered || linha.visualFocus) ? Tema.pairar : "transparent"
                border.width: linha.visualFocus ? 2 : 0
                border.color: Tema.primaria
            }
            contentItem: Item {}
            // Drawn beside the content item: ids inside a deferred content item
            // would not be seen.
            Item {
                anchors { fill: parent; leftMargin: linha.leftPadding; rightMargin: linha.rightPadding }
                Item {
                    id: marca
                    width: 34
                    height: 34
                    anchors.verticalCenter: parent.verticalCenter
                    Icone {
                        anchors.centerIn: parent
                        nome: linha.icone === "terminal" ? "terminal" : "raio"
                        lado: 18
                        cor: linha.realce ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                        Accessible.ignored: true
                    }
                    Rectangle {
                        width: 9; height: 9; radius: 4.5
                        anchors { right: parent.right; bottom: parent.bottom }
                        color: raiz.corDe(linha.cor)
                    }
                    Label {
                        visible: linha.atualizacao
                        anchors { left: parent.left; top: parent.top }
                        text: "!"
                        font.bold: true
                        color: Tema.erro
                        Accessible.ignored: true
                    }
                }
                Column {
                    anchors { left: marca.right; leftMargin: 12; right: controles.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Label {
                        width: parent.width
                        text: linha.titulo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "mcp-estado-" + linha.slug
                        width: parent.width
                        text: linha.subtitulo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: raiz.corDe(linha.cor)
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.ignored: true
                    }
                }
                Row {
                        id: controles
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    BotaoDeFerramenta {
                        objectName: "mcp-atualizar-" + linha.slug
                        visible: linha.atualizacao
                        anchors.verticalCenter: parent.verticalCenter
                        icone: "subir"
                        palette.buttonText: Tema.erro
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar") + " " + linha.titulo
                        onClicked: raiz.instalar(linha.slug)
                    }
                    Interruptor {
                        objectName: "mcp-chave-" + linha.slug
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: linha.alternavel
                        checked: linha.ligado
                        Accessible.name: Idioma.t("Ligar") + " " + linha.titulo
                        onToggled: {
                            vm.alternar(linha.slug, checked)
                            checked = Qt.binding(() => linha.ligado)
                        }
                    }
                    BotaoDeFerramenta {
                        id: mais
                        objectName: "mcp-mais-" + linha.slug
                        anchors.verticalCenter: parent.verticalCenter
                        icone: "mais"
                        dica: Idioma.t("Mais opções")
                        Accessible.name: Idioma.t("Mais opções") + " " + linha.titulo
                        onClicked: raiz.abrirMenu(mais, linha.slug, linha.reconectar, linha.atualizacao)
                    }
                }
            }
        }
    }
    Component {
        id: cVazio
        Item {
            width: lista.width
            height: 48
            Texto {
                objectName: "mcp-nada"
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                text: Idioma.t("Nada por aqui ainda.")
                Accessible.name: Idioma.t("Nada por aqui ainda.")
                fraco: true
            }
        }
    }
    Component {
        id: cCarregando
        Item {
            width: lista.width
            height: 28
            BarraDeProgresso {
                objectName: "mcp-loja-carregando"
                x: 24
                width: parent.width - 48
                anchors.verticalCenter: parent.verticalCenter
                indeterminate: true
                Accessible.name: Idioma.t("Carregando o catálogo MCP")
            }
        }
    }
    Component {
        id: cErroDaLoja
        Item {
            id: falha
            readonly property var m: (parent as CargaDaLinha)?.linha ?? null
            readonly property string titulo: m ? (m.titulo ?? "") : ""
            width: lista.width
            height: 52
            Row {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Texto {
                    objectName: "mcp-loja-erro"
                    anchors.verticalCenter: parent.verticalCenter
                    text: falha.titulo
                    Accessible.name: falha.titulo
                    color: Tema.erro
                    wrapMode: Text.NoWrap
                }
                Botao {
                    objectName: "mcp-loja-tentar"
                    flat: true
                    icone: "atualizar"
                    text: Idioma.t("Tentar novamente")
                    Accessible.name: Idioma.t("Tentar novamente")
                    onClicked: vm.carregarLoja()
                }
            }
        }
    }
    Component {
        id: cTituloDaLoja
        Item {
            width: lista.width
            height: 50
            Texto {
                objectName: "mcp-loja-titulo"
                x: 24
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: Idioma.t("Catálogo MCP")
                tamanho: 16
                negrito: true
                Accessible.role: Accessible.Heading
            }
        }
    }
    Component {
        id: cCategoria
        Item {
                id: cabeca
            readonly property var m: (parent as CargaDaLinha)?.linha ?? null
            readonly property string chave: m ? (m.chave ?? "") : ""
            readonly property string titulo: m ? (m.titulo ?? "") : ""
            width: lista.width
            height: 36
            Texto {
                objectName: cabeca.chave
                x: 24
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                text: cabeca.titulo
                Accessible.name: cabeca.titulo === "" ? Idioma.t("Sem categoria") : cabeca.titulo
                Accessible.role: Accessible.Heading
                fraco: true
                negrito: true
                tamanho: 12
            }
        }
    }
    Component {
        id: cCartao
        CartaoLoja {
            dados: (parent as CargaDaLinha)?.linha ?? null
            x: 16
            width: lista.width - 32
            onFicha: (slug) => raiz.abrirFichaDaLoja(slug)
            onAcionado: (slug, acao) => raiz.acaoDoCartao(slug, acao)
        }
    }

    // ---- operations -------------------------------------------------------

    function abrirFicha(slug) {
        ficha.abrirPara(slug)
    }

    function abrirMenu(origem, slug, reconectar, atualizar) {
        menu.alvo = slug
        menu.itens = vm.itensDoMenu(reconectar, atualizar)
        menu.abrirEm(origem, 0, origem.height)
    }

    function abrirFormulario(servidor, item) {
        formulario.abrirPara(servidor, item)
    }

    function abrirFichaDaLoja(slug) {
        fichaDaLoja.abrirPara(slug)
    }

    function acaoDoCartao(slug, acao) {
        if (acao === "formulario") abrirFormulario("", slug)
        else if (acao === "instalar") instalar(slug)
    }

    // `_instalar`: a managed npm item goes through the install dialog first.
    function instalar(slug) {
        if (!vm.gerenciado(slug)) {
            vm.instalar(slug, "")
            return
        }
        instalacao.abrirPara(slug, vm.comandoDoItem(slug), (comando) => vm.instalar(slug, comando))
    }

    MenuNoPonteiro {
        id: menu
        objectName: "mcp-menu"
        property string alvo: ""
        onEscolhido: (v) => {
            if (v === "ver") raiz.abrirFicha(alvo)
            else if (v === "renomear") dialogoDeRenomear.abrirPara(alvo)
            else if (v === "reconectar") vm.reconectar(alvo)
            else if (v === "atualizar") raiz.instalar(alvo)
            else if (v === "remover") remocao.abrirPara(alvo)
        }
    }

    DialogoVexora {
        id: remocao
        objectName: "mcp-remover-dialogo"
        property string alvo: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, raiz.width - 32)
        title: Idioma.t("Remover servidor?")
        focoInicial: cancelarRemocao
        closePolicy: Popup.CloseOnEscape
        function abrirPara(slug) {
            alvo = slug
            nomeARemover.text = vm.nomeDe(slug)
            open()
        }
        Texto { id: nomeARemover; width: parent.width }
        footer: BotoesDoDialogo {
            spacing: 8
            Botao {
                objectName: "mcp-remover-sim"
                text: Idioma.t("Remover")
                perigo: true
                highlighted: true
                onClicked: {
                    remocao.close()
                    vm.remover(remocao.alvo)
                }
            }
            Botao {
                id: cancelarRemocao
                objectName: "mcp-remover-nao"
                text: Idioma.t("Cancelar")
                onClicked: remocao.close()
            }
        }
    }

    DialogoVexora {
        id: dialogoDeRenomear
        objectName: "mcp-renomear-dialogo"
        property string alvo: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, raiz.width - 32)
        title: Idioma.t("Renomear")
        focoInicial: campoDoNome
        closePolicy: Popup.CloseOnEscape
        function abrirPara(slug) {
            alvo = slug
            campoDoNome.text = vm.nomeDe(slug)
            open()
        }
        function salvar() {
            if (campoDoNome.text.trim() === "") return
            close()
            vm.renomear(alvo, campoDoNome.text.trim())
        }
        Column {
            width: parent.width
            spacing: 4
            Texto { text: Idioma.t("Nome"); fraco: true; tamanho: 12 }
            CampoDeTexto {
                id: campoDoNome
                objectName: "mcp-renomear-nome"
                width: parent.width
                maximumLength: 100
                selectByMouse: true
                Accessible.name: Idioma.t("Nome")
                Keys.onReturnPressed: dialogoDeRenomear.salvar()
                Keys.onEnterPressed: dialogoDeRenomear.salvar()
            }
            Texto {
                anchors.right: parent.right
                text: campoDoNome.length + "/100"
                fraco: true
                tamanho: 11
            }
        }
        footer: BotoesDoDialogo {
            spacing: 8
            Botao {
                objectName: "mcp-renomear-salvar"
                text: Idioma.t("Salvar")
                highlighted: true
                enabled: campoDoNome.text.trim() !== ""
                onClicked: dialogoDeRenomear.salvar()
            }
            Botao {
                text: Idioma.t("Cancelar")
                onClicked: dialogoDeRenomear.close()
            }
        }
    }

    // The sheets and dialogs are built the first time they open: most
    // visits open none.
    Loader {
        id: ficha
        active: false
        sourceComponent: Component {
            FichaDoServidorMcp {
                secao: vm
                largura: raiz.width
                altura: raiz.Window.window ? raiz.Window.window.height : raiz.height
                onRenomear: (slug) => dialogoDeRenomear.abrirPara(slug)
                onEditar: (slug) => raiz.abrirFormulario(slug, "")
                onHabilidade: (h) => raiz.fichaDaHabilidade(h)
            }
        }
        function abrirPara(slug) {
            active = true;
            (item as FichaDoServidorMcp).abrirPara(slug)
        }
    }

    Loader {
        id: fichaDaLoja
        active: false
        sourceComponent: Component {
            FichaDaLoja {
                secao: vm
                largura: raiz.width
                onAcionado: (slug, acao) => raiz.acaoDoCartao(slug, acao)
            }
        }
        function abrirPara(slug) {
            active = true;
            (item as FichaDaLoja).abrirPara(slug)
        }
    }

    Loader {
        id: formulario
        active: false
        sourceComponent: Component {
            FormularioMcp {
                secao: vm
                largura: raiz.width
                onInstalarAntes: (item, comando, continuar) => instalacao.abrirPara(item, comando, continuar)
            }
        }
        function abrirPara(servidor, item) {
            active = true;
            (formulario.item as FormularioMcp).abrirPara(servidor, item)
        }
    }

    Loader {
        id: instalacao
        active: false
        sourceComponent: Component {
            DialogoInstalacaoMcp {
                secao: vm
                largura: raiz.width
            }
        }
        function abrirPara(item, comando, continuar) {
            active = true;
            (instalacao.item as DialogoInstalacaoMcp).abrirPara(item, comando, continuar)
        }
    }
}
