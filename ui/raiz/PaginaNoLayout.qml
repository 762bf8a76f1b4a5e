import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config
import Vexora.Raiz

// Pages opened inside the layout (settings, the library, problem report,
// usage, update); each one's content comes with its own screens. Focus
// moves to the page when it opens and back where it was when it closes.
Rectangle {
    id: pagina
    objectName: "PaginaNoLayout"
    property string chave: ""
    // The page under it: out of the focus chain while this one covers it.
    property Item cobre: null
    property Item _focoAnterior: null
    visible: chave !== ""
    color: Tema.fundo
    readonly property var titulos: ({
        "ajustes": Idioma.t("Ajustes"),
        "relatar": Idioma.t("Relatar problema"),
        "uso": Idioma.t("Uso e limites"),
        "atualizacao": Idioma.t("Atualização"),
        "permissoes": Idioma.t("Permissões"),
        "diagnostico": Idioma.t("Segurança e diagnóstico"),
        "tarefas-longas": Idioma.t("Tarefas longas"),
        "provedor": Idioma.t("Novo provedor")
    })
    // Pages that are built: each brings its own title.
    readonly property var telas: ({
        "permissoes": "qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml",
        "biblioteca": "qrc:/qt/qml/Vexora/Documentos/BibliotecaDaConversaAberta.qml",
        "conexoes": "qrc:/qt/qml/Vexora/Ssh/ConexoesPage.qml",
        "tarefas": "qrc:/qt/qml/Vexora/Tarefas/TarefasPage.qml",
        "tarefas-longas": "qrc:/qt/qml/Vexora/Tarefas/TarefasLongasPage.qml",
        "ia-local": "qrc:/qt/qml/Vexora/IaLocal/IaLocalPage.qml",
        "equipe": "qrc:/qt/qml/Vexora/Equipe/EquipePage.qml",
        "mensagens": "qrc:/qt/qml/Vexora/Mensageiro/MensagensPage.qml",
        "automacoes": "qrc:/qt/qml/Vexora/Extensoes/AutomacoesPage.qml",
        "personalizar": "qrc:/qt/qml/Vexora/Config/PersonalizarPage.qml",
        "diagnostico": "qrc:/qt/qml/Vexora/Codigo/DiagnosticoCodingPage.qml",
        "atualizacao": "qrc:/qt/qml/Vexora/Novidades/AtualizacaoPage.qml",
        "novidades": "qrc:/qt/qml/Vexora/Novidades/NovidadesPage.qml",
        "relatar": "qrc:/qt/qml/Vexora/Conta/RelatarPage.qml",
        "uso": "qrc:/qt/qml/Vexora/Conta/UsoPage.qml",
        "avisos": "qrc:/qt/qml/Vexora/Conta/InboxPage.qml",
        "faturas": "qrc:/qt/qml/Vexora/Conta/FaturasPage.qml",
        "perfil": "qrc:/qt/qml/Vexora/Conta/ProfilePage.qml"
    })
    // The settings hub, on its first destination: "ajustes" or "ajustes-"
    // and the destination's id.
    readonly property bool ehAjustes: chave === "ajustes" || chave.startsWith("ajustes-")

    onVisibleChanged: {
        if (visible) {
            const janela = pagina.Window.window
            _focoAnterior = janela ? janela.activeFocusItem : null
            focarEntrada()
            Qt.callLater(pagina.seguirASaida)
            if (cobre) cobre.enabled = false
        } else {
            if (cobre) cobre.enabled = true
            if (_focoAnterior) _focoAnterior.forceActiveFocus()
            _focoAnterior = null
        }
    }

    // The wide settings hub has its own way out, "Voltar ao aplicativo", and
    // an administration page its back button: the page's close button would
    // be a second one.
    readonly property bool saidaPropria: telaDaPagina.item !== null
                                         && (telaDaPagina.item.objectName === "SettingsPage"
                                             ? (telaDaPagina.item as SettingsPage).estado.largo
                                             : telaDaPagina.item.objectName === "AdminNoLayout")
    function focarEntrada() {
        if (!saidaPropria) fechar.forceActiveFocus()
        else if (telaDaPagina.item.objectName === "AdminNoLayout") telaDaPagina.item.focar() // qmllint disable
        else (telaDaPagina.item as SettingsPage).focarEntrada()
    }
    // A resize that hides the focused way out gives the focus to the other,
    // once the bindings it changes have settled; so does the hub's first
    // layout, measured after the page has taken the focus.
    onSaidaPropriaChanged: Qt.callLater(pagina.seguirASaida) // qmllint disable type
    function seguirASaida() {
        if (!pagina.visible) return
        const janela = pagina.Window.window
        const foco = janela ? janela.activeFocusItem : null
        if (foco && foco.visible && !(foco === fechar && saidaPropria)) return
        focarEntrada()
    }

    // "provedor" for a new provider, "provedor-" and its id for a profile.
    readonly property bool ehProvedor: chave === "provedor" || chave.startsWith("provedor-")
    // "sala-" and a team room's id.
    readonly property bool ehSala: chave.startsWith("sala-")
    // The sign-in screen: "conta-criar" or "conta-entrar".
    readonly property bool ehConta: chave === "conta-criar" || chave === "conta-entrar"
    // An administration destination: "admin-" and its untranslated title.
    readonly property bool ehAdmin: chave.startsWith("admin-")
    Loader {
        id: telaDaPagina
        objectName: "telaDaPagina"
        anchors.fill: parent
        active: pagina.ehProvedor || pagina.ehConta || pagina.ehAjustes || pagina.ehSala || pagina.ehAdmin
                || pagina.telas[pagina.chave] !== undefined
        source: !active ? "" : pagina.ehSala ? "qrc:/qt/qml/Vexora/Equipe/PaginaDaSala.qml"
                             : pagina.ehAdmin ? "qrc:/qt/qml/Vexora/Admin/AdminNoLayout.qml"
                             : pagina.ehProvedor ? "qrc:/qt/qml/Vexora/Conta/PaginaDoProvedor.qml"
                             : pagina.ehConta ? "qrc:/qt/qml/Vexora/Conta/ContaPage.qml"
                             : pagina.ehAjustes ? "qrc:/qt/qml/Vexora/Config/SettingsPage.qml"
                                                : pagina.telas[pagina.chave]
        onLoaded: pagina.prepararTela()
    }
    // A profile's page opens on that profile, also when another one was shown.
    onChaveChanged: if (telaDaPagina.status === Loader.Ready) prepararTela()
    function prepararTela() {
        const tela = telaDaPagina.item
        if (tela && tela.objectName === "AdminNoLayout") {
            if (pagina.ehAdmin) tela.abrir(pagina.chave.substring(6)) // qmllint disable
            return
        }
        if (tela && tela.objectName === "PaginaDaSala") {
            tela.chave = pagina.chave
            return
        }
        if (tela && tela.objectName === "SettingsPage" && pagina.ehAjustes) {
            (tela as SettingsPage).abrirEm(pagina.chave === "ajustes" ? "conta" : pagina.chave.substring(8))
            if (pagina.saidaPropria) (tela as SettingsPage).focarEntrada()
            return
        }
        if (tela && tela.objectName === "ContaPage" && pagina.ehConta) {
            tela.criando = pagina.chave === "conta-criar"
            tela.focarInicio()
            return
        }
        if (!tela || tela.objectName !== "PaginaDoProvedor" || !pagina.ehProvedor) return
        tela.perfilId = pagina.chave === "provedor" ? "" : pagina.chave.substring(9)
        tela.abrir()
    }
    Connections {
        target: telaDaPagina.item && (telaDaPagina.item.objectName === "PaginaDoProvedor" ||
                                      telaDaPagina.item.objectName === "RelatarPage") ? telaDaPagina.item : null
        ignoreUnknownSignals: true
        function onFechar() { ControleDaTela.fecharPagina() }
    }
    Connections {
        target: telaDaPagina.item && telaDaPagina.item.objectName === "ContaPage" ? telaDaPagina.item : null
        ignoreUnknownSignals: true
        function onConcluida() { ControleDaTela.fecharPagina() }
    }
    Connections {
        target: telaDaPagina.item && telaDaPagina.item.objectName === "SettingsPage" ? telaDaPagina.item : null
        ignoreUnknownSignals: true
        function onSair() { ControleDaTela.fecharPagina() }
    }
    Connections {
        target: telaDaPagina.item && telaDaPagina.item.objectName === "AdminNoLayout" ? telaDaPagina.item : null
        ignoreUnknownSignals: true
        function onFechar() { ControleDaTela.fecharPagina() }
    }

    Text {
        id: tituloDaPagina
        objectName: "tituloDaPagina"
        visible: !telaDaPagina.active
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: pagina.titulos[pagina.chave] || ""
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        font.letterSpacing: -0.1
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    // A page whose screens are not in this version says so.
    Label {
        objectName: "paginaIndisponivel"
        visible: !telaDaPagina.active && pagina.chave !== ""
        anchors { left: parent.left; right: parent.right; top: tituloDaPagina.bottom; margins: 24; topMargin: 12 }
        wrapMode: Text.Wrap
        text: Idioma.t("Esta tela ainda não está disponível nesta versão do Vexora.")
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    BotaoDeFerramenta {
        id: fechar
        objectName: "fecharPagina"
        visible: !pagina.saidaPropria
        anchors { right: parent.right; top: parent.top; margins: 16 }
        icone: "fechar"
        dica: Idioma.t("Fechar página")
        Accessible.name: Idioma.t("Fechar página")
        onClicked: ControleDaTela.fecharPagina()
    }
}
