import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vexora.Comum
import Vexora.Lista
import Vexora.Mensagem
import Vexora.Permissoes
import Vexora.Raiz
import Vexora.Revisao
import Vexora.Ssh
import Vexora.Zade

// The root of a running window: picks the first page, applies the theme
// mode and text scale, and frames the main window's pages.
Item {
    id: raiz
    objectName: "VelorinVuDiv"
    readonly property bool flutuante: ControleDaTela.flutuante
    // The welcome screen finished (a guest start, a sign-in or a saved
    // provider) before the application state said so.
    property bool boasVindasConcluidas: false
    // The welcome screen holds a provider page open.
    property bool boasVindasSegurando: false

    Binding { target: Tema; property: "escuro"; value: ControleDaTela.escuro }
    Binding { target: Tema; property: "escala"; value: ControleDaTela.escalaDoTexto }

    Rectangle {
        anchors.fill: parent
        color: Tema.fundo
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    MolduraDesktopVexora {
        id: quadro
        visible: !raiz.flutuante
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 42 : 0
        onSobre: {
            sobre.popup().open()
        }
    }

    // The conversation list: docked as a 300 px column from 900 px wide
    // unless hidden, else a drawer. Floating windows and the welcome
    // screen have none.
    readonly property bool temLista: !raiz.flutuante && ControleDaTela.entrou
    readonly property bool larga: Tela.ehLargo(raiz.width)
    property bool listaOculta: false
    readonly property bool listaAcoplada: temLista && larga && !listaOculta
    function alternarLista() {
        if (raiz.larga) raiz.listaOculta = !raiz.listaOculta
        else if (gaveta.opened) gaveta.close()
        else gaveta.open()
    }
    onTemListaChanged: {
        if (temLista) ComandosDaBarraDesktop.registrarLateral(raiz, raiz.alternarLista)
        else ComandosDaBarraDesktop.retirarLateral(raiz)
    }
    Component.onDestruction: ComandosDaBarraDesktop.retirarLateral(raiz)

    // The app rail at the left edge of wide windows, where the list's
    // account menu is not shown.
    VexoraRail {
        id: trilho
        visible: raiz.temLista && raiz.larga
        width: visible ? 55 : 0
        anchors { left: parent.left; top: quadro.bottom; bottom: parent.bottom }
        atual: TrilhoDoApp.destinoDaPagina(ControleDaTela.paginaNoLayout)
    }
    Rectangle {
        id: divisorDoTrilho
        visible: trilho.visible
        anchors { left: trilho.right; top: quadro.bottom; bottom: parent.bottom }
        width: visible ? 1 : 0
        color: Tema.contornoVariante
    }

    // The screen hosted in the layout ("" for none): the page the root
    // shows, or one the registry hosts.
    readonly property string telaHospedada: ControleDaTela.paginaNoLayout !== "" ? ControleDaTela.paginaNoLayout
                                                                                 : TelasNoLayout.atual
    ConversationDrawer {
        id: listaAcoplada
        objectName: "listaAcoplada"
        // Left out beside some hosted screens; hidden, it keeps its state.
        visible: raiz.listaAcoplada && TelasNoLayout.listaAoLado(raiz.telaHospedada)
        width: visible ? 300 : 0
        anchors { left: divisorDoTrilho.right; top: quadro.bottom; bottom: parent.bottom }
        acoplada: true
        podeOcultar: true
        versao: ControleDaTela.versao
        onOcultar: raiz.listaOculta = true
    }
    Rectangle {
        visible: listaAcoplada.visible
        anchors { left: listaAcoplada.right; top: quadro.bottom; bottom: parent.bottom }
        width: 1
        color: Tema.contornoVariante
    }

    Drawer {
        id: gaveta
        objectName: "gavetaDeConversas"
        NomeDoPopup { popup: gaveta; nome: Idioma.t("Conversas") }
        edge: Qt.LeftEdge
        width: 300
        y: quadro.height
        height: raiz.height - quadro.height
        interactive: raiz.temLista && !raiz.listaAcoplada
        onInteractiveChanged: if (!interactive) close()
        // Over the messages: its own surface, and a scrim over what it covers.
        modal: true
        background: Rectangle { color: Tema.superficie }
        Overlay.modal: Rectangle {
            objectName: "veuDaGaveta"
            color: Qt.rgba(0, 0, 0, Tema.escuro ? 0.55 : 0.32)
        }
        // Built only while the drawer can open: beside the docked list a
        // second copy would be built and never shown.
        Loader {
            anchors.fill: parent
            active: gaveta.interactive || gaveta.visible
            sourceComponent: Component {
                ConversationDrawer {
                    objectName: "listaNaGaveta"
                    acoplada: false
                    versao: ControleDaTela.versao
                    onEscolheu: gaveta.close()
                }
            }
        }
    }

    // The chat page's slot: beside the docked list, or the whole width.
    CarregadorSeguro {
        id: inicio
        objectName: "paginaInicial"
        anchors { left: listaAcoplada.visible ? listaAcoplada.right : divisorDoTrilho.right; leftMargin: listaAcoplada.visible ? 1 : 0
                  right: parent.right; top: quadro.bottom; bottom: parent.bottom }
        // The main window's chat page sits in its work area; a floating
        // window shows the page alone.
        source: raiz.flutuante ? "qrc:/qt/qml/Vexora/Zade/ZadePage.qml"
              // The welcome screen stays while it holds a provider page open:
              // an official account's page saves its profile before it signs in.
              : (ControleDaTela.entrou && !raiz.boasVindasSegurando) || raiz.boasVindasConcluidas
                ? "qrc:/qt/qml/Vexora/Area/Bancada.qml"
              : "qrc:/qt/qml/Vexora/Conta/OnboardingPage.qml"
        property bool veioDasBoasVindas: false
        onLoaded: {
            if (item.objectName === "ZadePage" || item.objectName === "Bancada") {
                item.janelaFlutuante = raiz.flutuante
                // After the welcome screen, whose focused control went with it.
                if (veioDasBoasVindas && typeof item.focarInicio === "function") item.focarInicio()
            } else if (item.objectName === "OnboardingPage") {
                veioDasBoasVindas = true
                item.concluida.connect(() => raiz.boasVindasConcluidas = true)
            }
        }
    }

    Connections {
        target: inicio.item
        ignoreUnknownSignals: true
        function onSegurandoChanged() { raiz.boasVindasSegurando = inicio.item.segurando } // qmllint disable
    }

    PaginaNoLayout {
        anchors.fill: inicio
        chave: ControleDaTela.paginaNoLayout
        cobre: inicio
    }
    // The file viewer's full page, over the chat page, until the workspace's
    // file panel hosts the viewer.
    Loader {
        id: paginaDoVisualizador
        objectName: "paginaDoVisualizador"
        anchors.fill: inicio
        active: VisualizadoresDeArquivo.paginaAberta
        property Item _focoAnterior: null
        onActiveChanged: {
            if (active) {
                _focoAnterior = raiz.Window.window ? raiz.Window.window.activeFocusItem : null
                inicio.enabled = false
            } else {
                inicio.enabled = ControleDaTela.paginaNoLayout === ""
                if (_focoAnterior) _focoAnterior.forceActiveFocus()
                _focoAnterior = null
            }
        }
        source: "VisualizadorNaRaiz.qml"
    }

    // A web preview's page, over the chat page, while one is open.
    Loader {
        objectName: "camadaDaPrevia"
        anchors.fill: inicio
        source: "qrc:/qt/qml/Vexora/Area/CamadaDaPrevia.qml"
        onLoaded: item.cobre = inicio
    }

    BarraPassageira {
        id: barra
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
    // A failure with its remedy; an ordinary bar takes its place.
    BarraDoAvisoFlutuante {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        larguraDaTela: raiz.width
    }

    // The dialogs and pickers are built from their files the first time
    // they open: most runs open none, and compiling them with the root
    // would load their modules at every start.
    SobDemanda { id: alerta; anchors.fill: parent; source: "AlertaSaidaVexora.qml" }
    SobDemanda { id: pareamento; anchors.fill: parent; source: "DialogoPareamento.qml" }
    SobDemanda { id: chaveNaNuvem; anchors.fill: parent; source: "DialogoChaveNaNuvem.qml" }
    SobDemanda { id: sobre; anchors.fill: parent; source: "DialogoSobre.qml" }
    // The what's-new pop-up's layer, built when it first has something to show.
    SobDemanda { id: novidades; objectName: "camadaDasNovidades"; anchors.fill: parent; source: "qrc:/qt/qml/Vexora/Novidades/CamadaDasNovidades.qml" }
    // The link dialog and the copy, rating and notice bars of every message
    // view in this window.
    AvisosDaMensagem {}

    // The folder picker, the files picker of the composer's attachments and
    // the save picker of exports.
    SobDemanda { id: escolhaDePasta; anchors.fill: parent; source: "EscolhaDePasta.qml" }
    SobDemanda { id: escolhaDeArquivos; source: "EscolhaDeArquivos.qml" }
    SobDemanda { id: ondeSalvar; source: "EscolhaDeOndeSalvar.qml" }

    // The code review of a turn, over whatever page is shown. Loaded with the
    // first review: most runs never open one, and it is the heaviest of the
    // screens over the page.
    Loader {
        id: revisaoDoTurno
        anchors.fill: parent
        active: false
        source: "RevisaoNaRaiz.qml"
    }
    Binding {
        target: revisaoDoTurno
        property: "active"
        value: true
        when: !!Revisoes.atual
        restoreMode: Binding.RestoreNone
    }
    // The gates' questions, over whatever page is shown.
    PerguntasAbertas { anchors.fill: parent }
    // The agent's questions to the person, over whatever page is shown.
    PerguntasDaIANaTela { anchors.fill: parent }
    // The SSH and folder-sharing screens, and the terminal's host-identity
    // question, over whatever page is shown.
    TelasDoSshNaRaiz { anchors.fill: parent }
    // Sharing a chat with the team space: its picker and people sheet,
    // loaded by address so the root needs none of that module.
    Loader {
        id: carregadorDoCompartilhar
        objectName: "carregadorDoCompartilhar"
        // After the window's first frame: the start needs none of it. Loaded
        // at once then, so a share asked for right after start finds it.
        active: false
        source: "qrc:/qt/qml/Vexora/Equipe/CompartilharNaRaiz.qml"
        Connections {
            target: carregadorDoCompartilhar.Window.window
            enabled: !carregadorDoCompartilhar.active
            function onFrameSwapped() { carregadorDoCompartilhar.active = true }
        }
    }
    // The top banners, over every screen below the title bar.
    PilhaDeFaixas {
        anchors.horizontalCenter: parent.horizontalCenter
        y: quadro.height + 8
    }

    Connections {
        target: ControleDaTela
        function onPedirNovidades() { novidades.popup() }
        function onMostrarBarra(texto: string) { AvisosFlutuantes.esconderAtual(); barra.mostrar(texto) }
        function onPedirAlertaSaida(quantidade: int, texto: string) {
            alerta.popup().abrir(texto)
        }
        function onPedirPasta(titulo: string) {
            escolhaDePasta.popup().abrir(titulo, ControleDaTela.pastaInicial(), Idioma.t(ControleDaTela.rotuloDeEscolha()))
        }
        function onPedirArquivos(titulo: string) {
            const dialogo = escolhaDeArquivos.popup()
            dialogo.title = titulo
            dialogo.currentFolder = ControleDaTela.pastaInicial()
            dialogo.tipos = ControleDaTela.tiposDosArquivos()
            dialogo.umSo = ControleDaTela.umArquivoSo()
            dialogo.open()
        }
        function onPedirOndeSalvar(titulo: string) {
            const dialogo = ondeSalvar.popup()
            dialogo.title = titulo
            dialogo.nameFilters = ControleDaTela.tiposDeSalvar()
            dialogo.selectedFile = ControleDaTela.arquivoSugerido()
            dialogo.open()
        }
        function onPedirPareamento(texto: string) {
            pareamento.popup().abrir(texto)
        }
        function onPedirChaveNaNuvem() {
            chaveNaNuvem.popup().abrir()
        }
    }

    // The main window has no system frame: its edges and corners resize it.
    Item {
        id: bordas
        anchors.fill: parent
        z: 1000
        readonly property var janela: raiz.Window.window
        visible: !raiz.flutuante && janela !== null && janela.visibility !== Window.Maximized
                 && janela.visibility !== Window.FullScreen
        readonly property int grossura: 5
        component Borda: MouseArea {
            required property int lados
            objectName: "borda-" + lados
            acceptedButtons: Qt.LeftButton
            cursorShape: lados === (Qt.LeftEdge | Qt.TopEdge) || lados === (Qt.RightEdge | Qt.BottomEdge) ? Qt.SizeFDiagCursor
                       : lados === (Qt.RightEdge | Qt.TopEdge) || lados === (Qt.LeftEdge | Qt.BottomEdge) ? Qt.SizeBDiagCursor
                       : lados === Qt.LeftEdge || lados === Qt.RightEdge ? Qt.SizeHorCursor : Qt.SizeVerCursor
            onPressed: ControleDaTela.redimensionarPelaBorda(bordas.janela, lados)
        }
        Borda { lados: Qt.LeftEdge; x: 0; y: bordas.grossura; width: bordas.grossura; height: parent.height - 2 * bordas.grossura }
        Borda { lados: Qt.RightEdge; x: parent.width - width; y: bordas.grossura; width: bordas.grossura; height: parent.height - 2 * bordas.grossura }
        Borda { lados: Qt.TopEdge; x: bordas.grossura; y: 0; width: parent.width - 2 * bordas.grossura; height: bordas.grossura }
        Borda { lados: Qt.BottomEdge; x: bordas.grossura; y: parent.height - height; width: parent.width - 2 * bordas.grossura; height: bordas.grossura }
        Borda { lados: Qt.LeftEdge | Qt.TopEdge; x: 0; y: 0; width: bordas.grossura * 2; height: bordas.grossura * 2 }
        Borda { lados: Qt.RightEdge | Qt.TopEdge; x: parent.width - width; y: 0; width: bordas.grossura * 2; height: bordas.grossura * 2 }
        Borda { lados: Qt.LeftEdge | Qt.BottomEdge; x: 0; y: parent.height - height; width: bordas.grossura * 2; height: bordas.grossura * 2 }
        Borda { lados: Qt.RightEdge | Qt.BottomEdge; x: parent.width - width; y: parent.height - height; width: bordas.grossura * 2; height: bordas.grossura * 2 }
    }

    Component.onCompleted: {
        if (temLista) ComandosDaBarraDesktop.registrarLateral(raiz, raiz.alternarLista)
        // On the page's first useful control (the composer in a
        // conversation), else on the title bar.
        const pagina = inicio.item
        if (pagina && typeof pagina.focarInicio === "function" && pagina.focarInicio()) return
        if (raiz.flutuante) inicio.forceActiveFocus()
        else quadro.focarInicio()
    }
}
