import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// The settings hub: every destination in one place, found by search. Wide,
// a side menu beside the content area with its own pages; narrow, the
// full-screen list whose section or page replaces it.
Rectangle {
    id: hub
    objectName: "SettingsPage"
    color: Tema.fundo
    // Hosted inside the main layout (the root's page area).
    property bool hospedado: true
    // "Voltar ao aplicativo": the hub closes.
    signal sair()

    SettingsPageState {
        id: vm
        largo: vm.larguraLarga(hub.hospedado, hub.width, hub.Window.width)
        onAviso: (texto) => barra.mostrar(texto)
        onPerguntarChaves: {
            perguntaDasChaves.active = true
            const d = perguntaDasChaves.item as DialogoVexora
            d.open()
        }
    }
    readonly property SettingsPageState estado: vm

    // The first destination; "conta" opens nothing.
    function abrirEm(id: string) {
        vm.destinoInicial = id
        const r = vm.abrirInicial()
        seguir(r)
    }
    function abrirDestino(id: string) {
        pilha.pop(null)
        seguir(vm.abrirDestino(id))
    }
    function seguir(r) {
        if (r.acao === "pagina") abrirNaSecao(r.pagina, r.titulo, r.destinoId, r.perfilId || "", r.secao || "")
        else if (r.acao === "secao" && !vm.largo) Qt.callLater(hub.focarSecao)
    }
    // A row's page: the current destination stays as it is.
    function abrirDaLinha(destino: string) { abrirDoRegistro(vm.paginaDaLinha(destino)) }
    function abrirDoRegistro(r) { abrirPagina(r.pagina, r.titulo, "", r.perfilId || "") }
    function abrirAtalho(indice: int) {
        pilha.pop(null)
        seguir(vm.abrirAtalho(indice))
    }
    function abrirPagina(fonte: string, titulo: string, destinoId: string, perfilId: string) {
        abrirNaSecao(fonte, titulo, destinoId, perfilId, "")
    }
    // `secao`: the service panel's section, for the panel's entries.
    function abrirNaSecao(fonte: string, titulo: string, destinoId: string, perfilId: string, secao: string) {
        const janela = hub.Window.window
        const foco = janela ? janela.activeFocusItem : null
        const geracao = vm.paginaAberta(destinoId)
        const p = pilha.push(moldura, { fonte: fonte, titulo: titulo, destinoId: destinoId, perfilId: perfilId,
                                        secao: secao, geracao: geracao, focoDeVolta: foco })
        if (p) p.focar()
    }
    function voltarDaPagina() {
        if (pilha.depth <= 1) return
        const p = pilha.currentItem as PaginaDoAjuste
        const geracao = p.geracao
        const destinoId = p.destinoId
        const foco = p.focoDeVolta
        pilha.pop()
        vm.paginaFechada(geracao, destinoId)
        if (foco) foco.forceActiveFocus()
    }
    // Where the keyboard starts as the hub opens: the page opened on it, or
    // the way out at the head of the side menu.
    function focarEntrada() {
        const p = pilha.depth > 1 ? pilha.currentItem as PaginaDoAjuste : null
        if (p) p.focar()
        else if (vm.largo) voltarAoAplicativo.forceActiveFocus()
        else focarSecao()
    }
    function focarSecao() {
        const c = pilha.get(0) as CorpoDosAjustes
        if (c) c.focarPrimeiro()
    }

    Keys.onEscapePressed: (evento) => {
        if (pilha.depth > 1) voltarDaPagina()
        else if (!vm.largo && vm.secaoAberta !== "") vm.fecharSecao()
        else if (vm.busca !== "") vm.limparBusca()
        else hub.sair()
    }

    // The side menu of the wide layout.
    Rectangle {
        id: lateral
        objectName: "ajustes-menu-lateral"
        visible: vm.largo
        width: visible ? 292 : 0
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: Tema.superficie
        Flickable {
            id: rolagemLateral
            anchors.fill: parent
            contentHeight: colunaLateral.implicitHeight + 24
            clip: true
            ScrollBar.vertical: BarraDeRolagem {}
            Column {
                id: colunaLateral
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 2
                EntradaDoMenu {
                    id: voltarAoAplicativo
                    objectName: "ajustes-voltar-aplicativo"
                    width: parent.width
                    titulo: Idioma.t("Voltar ao aplicativo")
                    icone: "voltar"
                    rolagem: rolagemLateral
                    onClicked: hub.sair()
                }
                Item { width: 1; height: 6 }
                CampoDeBuscaDosAjustes {
                    width: parent.width
                    estado: vm
                    compacto: true
                    visible: vm.largo
                    onEscolhido: (id) => hub.abrirDestino(id)
                }
                Item { width: 1; height: 6 }
                RotuloDoAjuste {
                    objectName: "ajustes-nada-encontrado"
                    visible: vm.nadaEncontrado
                    width: parent.width
                    text: Idioma.t("Nenhuma configuração encontrada.")
                    fraco: true
                    padding: 8
                }
                Repeater {
                    model: vm.largo ? vm.menu : null
                    delegate: Item {
                        id: itemDoMenu
                        required property string tipo
                        required property string chave
                        required property string titulo
                        required property string icone
                        required property string destino
                        required property var valor
                        width: colunaLateral.width
                        height: tipo === "grupo" ? 34 : 40
                        RotuloDoAjuste {
                            visible: itemDoMenu.tipo === "grupo"
                            anchors { left: parent.left; leftMargin: 12; bottom: parent.bottom; bottomMargin: 6 }
                            text: itemDoMenu.titulo.toUpperCase()
                            Accessible.name: itemDoMenu.titulo
                            titulo: true
                            fraco: true
                            tamanho: 11
                            font.letterSpacing: 1.1
                        }
                        EntradaDoMenu {
                            visible: itemDoMenu.tipo === "destino"
                            objectName: visible ? "ajustes-desktop-" + itemDoMenu.chave : ""
                            width: parent.width
                            titulo: itemDoMenu.titulo
                            icone: itemDoMenu.destino === "atualizacao" && !vm.versaoNova ? "certo"
                                 : itemDoMenu.destino === "atualizacao" ? "aviso" : itemDoMenu.icone
                            corDoIcone: itemDoMenu.destino !== "atualizacao" ? (atual ? "#FFFFFF" : Tema.sobreSuperficieVariante)
                                      : vm.versaoNova ? "#DC2626" : "#16A34A"
                            atual: itemDoMenu.valor === true
                            rolagem: rolagemLateral
                            onClicked: hub.abrirDestino(itemDoMenu.destino)
                        }
                    }
                }
                Item { width: 1; height: 8 }
                BlocoDeAdministracao {
                    width: parent.width
                    estado: vm
                    rolagem: rolagemLateral
                    onAbrirAtalho: (indice) => hub.abrirAtalho(indice)
                }
            }
        }
    }
    Rectangle {
        visible: lateral.visible
        anchors { left: lateral.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Tema.contornoVariante
    }

    // The content area (wide) or the whole hub (narrow), with the pages
    // opened from it on top.
    StackView {
        id: pilha
        objectName: "ajustes-pilha"
        anchors { left: lateral.visible ? lateral.right : parent.left; leftMargin: lateral.visible ? 1 : 0
                  right: parent.right; top: parent.top; bottom: parent.bottom }
        clip: true
        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        replaceEnter: Transition {}
        replaceExit: Transition {}
        initialItem: CorpoDosAjustes {
            estado: vm
            onAbrirDestino: (id) => hub.abrirDestino(id)
            onAbrirDaLinha: (destino) => hub.abrirDaLinha(destino)
            onAbrirAtalho: (indice) => hub.abrirAtalho(indice)
        }
        // Items under a page are out of the focus chain.
        onCurrentItemChanged: {
            for (let i = 0; i < depth; ++i) {
                const p = get(i)
                if (p) p.enabled = i === depth - 1
            }
        }
    }

    Component {
        id: moldura
        PaginaDoAjuste {
            onVoltar: hub.voltarDaPagina()
            onAbrirDaLinha: (destino) => hub.abrirDaLinha(destino)
            onAbrirFonte: (fonte, titulo, secao) => hub.abrirNaSecao(fonte, titulo, "", "", secao)
        }
    }

    // Turning the SSH key switch off offers to delete the keys already
    // uploaded; any way out but "Apagar do servidor" keeps them.
    Loader {
        id: perguntaDasChaves
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "ajustes-apagar-chaves"
                anchors.centerIn: parent
                width: Math.min(520, hub.width - 48)
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                title: Idioma.t("Apagar as chaves que já subiram?")
                focoInicial: deixar
                RotuloDoAjuste {
                    width: dialogo.availableWidth
                    text: Idioma.t("Elas ficam guardadas cifradas no cofre da sua conta. Apagando, os outros aparelhos param de conectar sozinhos nesses servidores — e você digita a chave de novo quando precisar. As conexões que o Vexora segura na nuvem não são tocadas.")
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "ajustes-chaves-apagar"
                        text: Idioma.t("Apagar do servidor")
                        highlighted: true
                        perigo: true
                        onClicked: {
                            dialogo.close()
                            vm.apagarChaves()
                        }
                    }
                    Botao {
                        id: deixar
                        objectName: "ajustes-chaves-deixar"
                        text: Idioma.t("Deixar como está")
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
