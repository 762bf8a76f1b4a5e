import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vexora.Comum

// The frameless main window's title bar: back and forward, the list
// toggle, the four menus, a drag area that moves the window, and the
// caption buttons. It drives the real window through Qt's window API.
Rectangle {
    id: barra
    objectName: "barra-superior-desktop"
    // Something hosted in the layout that back can close.
    property bool temPaginaHospedada: false
    // The theme mode in use ("claro", "escuro" or "sistema"), chosen in the
    // View menu.
    property string modoTema: "sistema"
    signal tema(string modo)
    signal novoChat()
    signal voltar()
    signal ajustes()
    signal permissoes()
    signal diagnostico()
    signal relatar()
    signal sobre()

    implicitHeight: 42
    color: Tema.barraDoApp
    readonly property var janela: Window.window
    readonly property bool maximizada: janela !== null && janela.visibility === Window.Maximized
    readonly property bool telaCheia: janela !== null && janela.visibility === Window.FullScreen

    // The text field typed in last: opening a menu takes the focus from it.
    // Any text control: its edit methods are called by name.
    property var ultimoEditor: null
    Connections {
        target: barra.janela
        function onActiveFocusItemChanged() {
            let i = barra.janela.activeFocusItem
            while (i) {
                if (typeof i.selectAll === "function" && typeof i.paste === "function" && "selectedText" in i) {
                    barra.ultimoEditor = i
                    return
                }
                i = i.parent
            }
        }
    }

    // Focus starts on the first control that can act.
    function focarInicio() {
        if (voltar.enabled) voltar.forceActiveFocus()
        else if (lateral.enabled) lateral.forceActiveFocus()
        else arquivo.forceActiveFocus()
    }
    function alternarTelaCheia() {
        if (!janela) return
        if (telaCheia) janela.showNormal()
        else janela.showFullScreen()
    }
    function alternarMaximizacao() {
        if (!janela) return
        if (maximizada) janela.showNormal()
        else janela.showMaximized()
    }
    function editar(acao) {
        const e = ultimoEditor
        if (!e || !e.visible || !e.Window.window) return
        e.forceActiveFocus()
        if (acao === "desfazer") e.undo()
        else if (acao === "refazer") e.redo()
        else if (acao === "recortar") e.cut()
        else if (acao === "copiar") e.copy()
        else if (acao === "colar") e.paste()
        else if (acao === "tudo") e.selectAll()
    }
    // "F11" stays as it is; any other key reads "Ctrl+" and the key.
    function atalho(tecla) { return /^F[0-9]+$/.test(tecla) ? tecla : "Ctrl+" + tecla }

    Shortcut { sequence: "Ctrl+N"; context: Qt.WindowShortcut; onActivated: barra.novoChat() }
    Shortcut { sequence: "Ctrl+,"; context: Qt.WindowShortcut; onActivated: barra.ajustes() }
    Shortcut { sequence: "Ctrl+B"; context: Qt.WindowShortcut; onActivated: ComandosDaBarraDesktop.alternarLateral() }
    Shortcut { sequence: "F11"; context: Qt.WindowShortcut; onActivated: barra.alternarTelaCheia() }

    component BotaoDaBarra: BotaoDeFerramenta {
        id: b
        implicitWidth: 34
        implicitHeight: 34
        padding: 0
        focusPolicy: Qt.StrongFocus
        palette.buttonText: Tema.sobreSuperficieVariante
        background: Rectangle {
            radius: 6
            color: b.down ? Tema.foco : b.hovered ? Tema.pairar : "transparent"
            border.width: b.visualFocus ? 2 : 0
            border.color: Tema.primaria
        }
        ToolTip.visible: hovered && dica !== ""
        ToolTip.text: dica
        ToolTip.delay: 500
        ToolTip.timeout: 5000
        Accessible.name: dica
        Accessible.role: Accessible.Button
    }

    component BotaoDeMenu: BotaoDeFerramenta {
        id: m
        property string nome
        property var itens: []
        signal comando(string valor)
        objectName: "menu-barra-" + nome
        text: Idioma.t(nome)
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7
        focusPolicy: Qt.StrongFocus
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
        palette.buttonText: Tema.sobreSuperficieVariante
        background: Rectangle {
            radius: 6
            color: m.down || menuDoBotao.opened ? Tema.foco : m.hovered ? Tema.pairar : "transparent"
            border.width: m.visualFocus ? 2 : 0
            border.color: Tema.primaria
        }
        Accessible.name: text
        Accessible.role: Accessible.ButtonMenu
        onClicked: menuDoBotao.opened ? menuDoBotao.close() : menuDoBotao.abrirEm(m, 0, m.height)
        MenuNoPonteiro {
            id: menuDoBotao
            objectName: "menu-" + m.nome
            itens: m.itens
            // Focus goes back to the menu's button before the entry acts, so a
            // dialog it opens gives the focus back there.
            onEscolhido: (v) => { m.forceActiveFocus(); m.comando(v) }
        }
    }

    function _comando(v) {
        if (v === "novo") novoChat()
        else if (v === "ajustes") ajustes()
        else if (v === "permissoes") permissoes()
        else if (v === "diagnostico") diagnostico()
        else if (v === "fechar") { if (janela) janela.close() }
        else if (v === "lateral") ComandosDaBarraDesktop.alternarLateral()
        else if (v === "telaCheia") alternarTelaCheia()
        else if (v === "relatar") relatar()
        else if (v === "sobre") sobre()
        else if (v.startsWith("tema:")) tema(v.substring(5))
        else editar(v)
    }

    // Drag anywhere free to move the window; double click maximises or
    // restores.
    Item {
        id: arrasto
        objectName: "arrastoDaBarra"
        anchors { left: menus.right; right: legendas.left; top: parent.top; bottom: parent.bottom }
        DragHandler {
            target: null
            grabPermissions: PointerHandler.TakeOverForbidden
            onActiveChanged: if (active && barra.janela) barra.janela.startSystemMove()
        }
        TapHandler {
            onDoubleTapped: barra.alternarMaximizacao()
        }
    }

    Row {
        id: menus
        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 0
        BotaoDaBarra {
            id: voltar
            objectName: "barra-voltar"
            icone: "voltar"
            dica: Idioma.t("Voltar")
            enabled: NavegacaoDaBarraDesktop.profundidade > 1 || TelasNoLayout.atual !== "" || barra.temPaginaHospedada
            onClicked: barra.voltar()
        }
        BotaoDaBarra {
            objectName: "barra-avancar"
            icone: "avancar"
            dica: Idioma.t("Avançar")
            enabled: false
        }
        BotaoDaBarra {
            id: lateral
            objectName: "barra-lateral"
            icone: "lateral"
            dica: Idioma.t("Mostrar ou ocultar conversas")
            enabled: ComandosDaBarraDesktop.temLateral
            onClicked: ComandosDaBarraDesktop.alternarLateral()
        }
        BotaoDaBarra {
            objectName: "moldura_permissoes"
            icone: "permissoes"
            dica: Idioma.t("Permissões")
            onClicked: barra.permissoes()
        }
        Item { width: 7; height: 1 }
        BotaoDeMenu {
            id: arquivo
            nome: "Arquivo"
            onComando: (v) => barra._comando(v)
            itens: [
                { icone: "lapis", rotulo: Idioma.t("Novo chat"), valor: "novo", atalho: barra.atalho("N") },
                { icone: "ajustes", rotulo: Idioma.t("Configurações"), valor: "ajustes", atalho: barra.atalho(",") },
                { icone: "permissoes", rotulo: Idioma.t("Permissões"), valor: "permissoes" },
                { icone: "info", rotulo: Idioma.t("Segurança e diagnóstico"), valor: "diagnostico" },
                { divisor: true, valor: "-" },
                { icone: "fechar", rotulo: Idioma.t("Fechar janela"), valor: "fechar" }
            ]
        }
        BotaoDeMenu {
            nome: "Editar"
            onComando: (v) => barra._comando(v)
            itens: [
                { icone: "desfazer", rotulo: Idioma.t("Desfazer"), valor: "desfazer", atalho: barra.atalho("Z") },
                { icone: "refazer", rotulo: Idioma.t("Refazer"), valor: "refazer", atalho: barra.atalho("Shift+Z") },
                { divisor: true, valor: "-" },
                { icone: "recortar", rotulo: Idioma.t("Recortar"), valor: "recortar", atalho: barra.atalho("X") },
                { icone: "copiar", rotulo: Idioma.t("Copiar"), valor: "copiar", atalho: barra.atalho("C") },
                { icone: "colar", rotulo: Idioma.t("Colar"), valor: "colar", atalho: barra.atalho("V") },
                { icone: "tudo", rotulo: Idioma.t("Selecionar tudo"), valor: "tudo", atalho: barra.atalho("A") }
            ]
        }
        BotaoDeMenu {
            nome: "Exibir"
            onComando: (v) => barra._comando(v)
            itens: [
                { icone: "lateral", rotulo: Idioma.t("Mostrar ou ocultar conversas"), valor: "lateral", atalho: barra.atalho("B") },
                { icone: "telaCheia", rotulo: Idioma.t("Tela cheia"), valor: "telaCheia", atalho: barra.atalho("F11") },
                { divisor: true, valor: "-" },
                { icone: "temaClaro", rotulo: Idioma.t("Tema claro"), valor: "tema:claro", marcado: barra.modoTema === "claro" },
                { icone: "temaEscuro", rotulo: Idioma.t("Tema escuro"), valor: "tema:escuro", marcado: barra.modoTema === "escuro" },
                { icone: "temaSistema", rotulo: Idioma.t("Tema do sistema"), valor: "tema:sistema", marcado: barra.modoTema === "sistema" }
            ]
        }
        BotaoDeMenu {
            nome: "Ajuda"
            onComando: (v) => barra._comando(v)
            itens: [
                { icone: "relatar", rotulo: Idioma.t("Relatar um problema"), valor: "relatar" },
                { icone: "info", rotulo: Idioma.t("Sobre o Vexora"), valor: "sobre" }
            ]
        }
    }

    // Caption buttons, Windows style.
    Row {
        id: legendas
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        Repeater {
            model: [
                { chave: "minimizar", icone: "minimizar", nome: Idioma.t("Minimizar") },
                { chave: barra.maximizada ? "restaurar" : "maximizar",
                  icone: barra.maximizada ? "restaurar" : "maximizar",
                  nome: barra.maximizada ? Idioma.t("Restaurar") : Idioma.t("Maximizar") },
                { chave: "fechar", icone: "fechar", nome: Idioma.t("Fechar janela") }
            ]
            delegate: AbstractButton {
                id: legenda
                required property var modelData
                objectName: "barra-" + modelData.chave
                width: 46
                height: legendas.height
                focusPolicy: Qt.TabFocus
                Accessible.name: modelData.nome
                Accessible.role: Accessible.Button
                Accessible.onPressAction: legenda.clicked()
                ToolTip.visible: hovered
                ToolTip.text: modelData.nome
                ToolTip.delay: 600
                background: Rectangle {
                    color: legenda.modelData.chave === "fechar" && (legenda.hovered || legenda.down) ? "#C42B1C"
                         : legenda.down ? Tema.foco : legenda.hovered ? Tema.pairar : "transparent"
                    border.width: legenda.visualFocus ? 2 : 0
                    border.color: Tema.primaria
                }
                contentItem: Item {
                    Icone {
                        anchors.centerIn: parent
                        nome: legenda.modelData.icone
                        lado: 14
                        cor: legenda.modelData.chave === "fechar" && legenda.hovered ? "#FFFFFF" : Tema.sobreSuperficie
                    }
                }
                onClicked: {
                    if (!barra.janela) return
                    if (modelData.chave === "minimizar") barra.janela.showMinimized()
                    else if (modelData.chave === "fechar") barra.janela.close()
                    else barra.alternarMaximizacao()
                }
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Tema.contornoVariante
        opacity: 0.5
    }
}
