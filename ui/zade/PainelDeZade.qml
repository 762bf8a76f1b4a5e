import QtQuick
import Vexora.Comum
import Vexora.Zade

// A conversation beside the main one in the mosaic: its header with the
// panel buttons, the work strip, the engine notice, the messages with an
// optional side panel, the queue, the goal bar and the composer, all of
// its own conversation.
Rectangle {
    id: painel
    property string conversaId: ""
    // The host's panel buttons, given the panel state as `estado`, and the
    // content of a side panel kind, given `painel` and `conversaId`.
    property Component acoesDoCabecalho: null
    property Component conteudoLateral: null
    property bool temPainelDeTarefas: false
    readonly property PainelDeZadeState estado: estadoDoPainel
    readonly property var _vazio: estadoDoPainel.vazio
    // The panel leaves the mosaic.
    signal sair()
    color: Tema.fundo
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: estadoDoPainel.tituloDaConversa

    PainelDeZadeState {
        id: estadoDoPainel
        conversa: painel.conversaId
        temPainelDeTarefas: painel.temPainelDeTarefas
        onSair: painel.sair()
        onAviso: (texto, erro, curto) => barra.mostrar(texto, curto ? 2000 : 4000)
    }

    Item {
        id: cabecalho
        width: parent.width
        height: 44
        ConversationHeader {
            objectName: "cabecalho-painel-" + painel.conversaId
            visible: estadoDoPainel.carregada
            anchors.fill: parent
            titulo: estadoDoPainel.tituloDaConversa
            qb: painel._vazio.modo === "qbSuporte"
            codigo: estadoDoPainel.modoCodigo
            tituloTocavel: true
            onTocouNoTitulo: estadoDoPainel.abrirNaColunaPrincipal()
            inicio: estadoDoPainel.gerando ? progresso : null
            MenuDaConversa {
                conversaId: painel.conversaId
                janelaPropria: true
                onAbrirJanela: estadoDoPainel.abrirEmNovaJanela()
                onAviso: (texto) => barra.mostrar(texto, 4000)
            }
            Loader {
                id: acoes
                objectName: "acoes-do-painel"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                active: painel.acoesDoCabecalho !== null
                sourceComponent: painel.acoesDoCabecalho
                onLoaded: item.estado = estadoDoPainel
            }
            BotaoDeFerramenta {
                objectName: "fechar-painel"
                icone: "fechar"
                dica: Idioma.t("Fechar painel")
                Accessible.name: Idioma.t("Fechar painel")
                corDoIcone: Tema.sobreSuperficieVariante
                onClicked: painel.sair()
            }
        }
        Component {
            id: progresso
            IndicadorDeEspera {
                objectName: "gerando-no-painel"
                width: 11
                height: 11
                running: true
                Accessible.name: Idioma.t("Respondendo")
            }
        }
    }

    FaixaDeTrabalho {
        id: faixa
        readonly property var dados: estadoDoPainel.faixa
        visible: dados.mostrar === true
        height: visible ? implicitHeight : 0
        anchors { top: cabecalho.bottom; left: parent.left; right: parent.right }
        compacto: true
        modo: dados.modo || "zadeAgent"
        lugar: dados.lugar || ""
        mcp: dados.mcp || ""
        cravado: dados.cravado === true
        etapa: dados.etapa || ""
        emCurso: dados.emCurso === true
        tom: dados.tom || "pronto"
        falado: dados.falado || ""
        acaoNoLugar: (dados.acaoLugar || "") !== ""
        acaoNaEtapa: dados.acaoEtapa === true
        onLugarAcionado: estadoDoPainel.acaoDoLugar()
        onEtapaAcionada: estadoDoPainel.acaoDaEtapa()
    }

    AvisoDoMotorDaConversa {
        id: avisoDoMotor
        anchors { top: faixa.bottom; left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8 }
        conversaId: painel.conversaId
        texto: estadoDoPainel.avisoDoMotor
        onFechar: estadoDoPainel.dispensarAvisoDoMotor()
    }

    // The messages, and beside them the open side panel (5 to 4).
    Item {
        id: meio
        anchors { top: avisoDoMotor.bottom; left: parent.left; right: parent.right; bottom: rodape.top }
        readonly property bool comLateral: estadoDoPainel.painelLateral !== "" && painel.conteudoLateral !== null
        Item {
            id: areaDasMensagens
            width: meio.comLateral ? Math.round((meio.width - 1) * 5 / 9) : meio.width
            height: meio.height
            Loader {
                anchors.fill: parent
                active: estadoDoPainel.temMensagens
                source: "qrc:/qt/qml/Vexora/Zade/ListaDeMensagens.qml"
                onLoaded: { item.doPainel = true; item.estado = estadoDoPainel; item.layoutDaConversa = "full" }
            }
            EstadoDaSuperficie {
                objectName: "vazio-do-painel"
                visible: estadoDoPainel.carregada && !estadoDoPainel.temMensagens
                compacto: true
                anchors.centerIn: parent
                width: Math.min(parent.width - 24, 420)
                titulo: estadoDoPainel.aguardandoLugar ? Idioma.t("Escolha a pasta do projeto.") : Idioma.t("Nenhuma mensagem ainda.")
                detalhe: estadoDoPainel.aguardandoLugar
                         ? Idioma.t("No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma pasta deste aparelho, de um servidor por SSH ou de outro aparelho seu.")
                         : Idioma.t("Escreva abaixo para começar esta conversa.")
                tom: estadoDoPainel.aguardandoLugar ? "informativo" : "neutro"
                rotuloDaAcao: estadoDoPainel.aguardandoLugar ? Idioma.t("Abrir") : ""
                onAcao: estadoDoPainel.abrirNaColunaPrincipal()
            }
        }
        Rectangle {
            visible: meio.comLateral
            x: areaDasMensagens.width
            width: 1
            height: meio.height
            color: Tema.contornoVariante
        }
        Loader {
            id: lateral
            objectName: "lateral-do-painel"
            x: areaDasMensagens.width + 1
            width: meio.width - x
            height: meio.height
            active: meio.comLateral
            sourceComponent: painel.conteudoLateral
            readonly property string tipo: ({ biblioteca: "biblioteca", resumo: "resumo", web: "navegador",
                                              term: "terminal", tasks: "tarefas" })[estadoDoPainel.painelLateral] || ""
            Binding { target: lateral.item; property: "painel"; value: lateral.tipo; when: lateral.item !== null }
            Binding { target: lateral.item; property: "conversaId"; value: painel.conversaId; when: lateral.item !== null }
        }
    }

    // Only once the conversation has its place: the queue, the goal bar and
    // the composer.
    Column {
        id: rodape
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: visible ? 6 : 0 }
        visible: estadoDoPainel.mostrarCompositor
        height: visible ? implicitHeight : 0
        spacing: 4
        PainelDaFilaDaConversa { width: parent.width; estado: estadoDoPainel; compacto: true }
        ObjetivoDaConversa {
            width: parent.width
            conversaId: painel.conversaId
            tarefasProprias: true
            onAbrirTarefas: estadoDoPainel.abrirTarefas()
        }
        Loader {
            x: 6
            width: parent.width - 12
            active: rodape.visible
            sourceComponent: Component { CompositorDaConversa { estado: estadoDoPainel } }
        }
    }

    // The panel's notices; an error looks like any other here.
    Rectangle {
        id: barra
        objectName: "barraDoPainel"
        property alias texto: textoDaBarra.text
        visible: opacity > 0
        opacity: 0
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: rodape.height + 12 }
        width: Math.min(textoDaBarra.implicitWidth + 28, parent.width - 24)
        height: textoDaBarra.implicitHeight + 16
        radius: Tema.raioDaBarra
        color: Tema.sobreSuperficie
        Text {
            id: textoDaBarra
            objectName: "textoDaBarraDoPainel"
            anchors.centerIn: parent
            width: parent.width - 28
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: Tema.superficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Timer { id: duracao; onTriggered: barra.opacity = 0 }
        function mostrar(t: string, ms: int) { texto = t; opacity = 1; duracao.interval = ms; duracao.restart() }
    }
}
