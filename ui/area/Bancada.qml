import QtQuick
import Vexora.Comum
import Vexora.Area
import Vexora.Zade

// The work area of the main window: the conversation column, the terminal
// dock under it and the side panel beside both, sized and chosen by the
// conversation's layout, with their drag handles and shortcuts.
FocusScope {
    id: bancada
    objectName: "Bancada"
    property bool janelaFlutuante: false
    readonly property ZadePage zade: pagina
    readonly property string conversaId: AreaTrabalho.conversaId
    function focarInicio(): bool { return pagina.focarInicio() }

    // The mosaic holds as many conversations as the chat area has room for.
    function _ajustarTeto() { AreaTrabalho.ajustarTetoDoMosaico(AreaTrabalho.tetoParaEspaco(width, height)) }
    onWidthChanged: _ajustarTeto()
    onHeightChanged: _ajustarTeto()
    Component.onCompleted: _ajustarTeto()

    // Window-wide, so that they also reach past a terminal that takes every
    // key; Ctrl+, is the window frame's.
    readonly property bool _atalhosLigados: bancada.visible && bancada.enabled
    Shortcut { sequences: ["Ctrl+`"]; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.alternarDoca() }
    Shortcut { sequence: "Ctrl+J"; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.alternarDoca() }
    Shortcut { sequence: "Ctrl+Alt+S"; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.abrirPainelEm("resumo") }
    Shortcut { sequence: "Ctrl+Alt+T"; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.abrirPainelEm("terminal") }
    Shortcut { sequence: "Ctrl+Alt+N"; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.abrirPainelEm("navegador") }
    Shortcut { sequence: "Ctrl+Alt+P"; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.abrirPainelEm("projeto") }
    Shortcut { sequence: "Ctrl+Alt+L"; enabled: bancada._atalhosLigados; context: Qt.WindowShortcut; onActivated: AreaTrabalho.abrirPainelEm("biblioteca") }

    // The conversations of the mosaic around the main cell, which the
    // column, its dock and the side panel fill.
    GradeDoMosaico {
        anchors.fill: parent
        principal: celula
        ativa: !bancada.janelaFlutuante && pagina.largo
    }
    Item { id: celula; objectName: "celula-principal-do-mosaico" }

    Item {
        id: coluna
        objectName: "colunaDaBancada"
        anchors { left: celula.left; top: celula.top; bottom: celula.bottom; right: lateral.visible ? puxadorDoPainel.left : celula.right }

        ZadePage {
            id: pagina
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: doca.visible ? puxadorDaDoca.top : parent.bottom }
            janelaFlutuante: bancada.janelaFlutuante
            larguraDoLayout: bancada.width
            acoesDoCabecalho: Component { AcoesDaBancadaNoCabecalho {} }
        }
        Puxador {
            id: puxadorDaDoca
            objectName: "puxadorDaDoca"
            vertical: true
            visible: doca.visible
            anchors { left: parent.left; right: parent.right; bottom: doca.top }
            height: 6
            onArrastar: (d) => AreaTrabalho.redimensionarDoca(d)
        }
        Rectangle {
            id: doca
            objectName: "doca"
            visible: AreaTrabalho.docaAberta
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: visible ? AreaTrabalho.altura : 0
            color: Tema.superficie
            Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante; z: 1 }
            Loader {
                anchors { fill: parent; topMargin: 1 }
                active: doca.visible
                sourceComponent: Component {
                    ConteudoDoPainel {
                        painel: "terminal"
                        prefixo: "doca-"
                        conversaId: AreaTrabalho.conversaId !== "" ? AreaTrabalho.conversaId : "_avulsa"
                    }
                }
            }
        }
    }

    // The project selector, under the conversation's header, built the
    // first time a project is picked.
    SobDemanda {
        id: seletor
        x: 16
        y: 50
        sourceComponent: Component { SeletorDeProjetoPopup {} }
    }
    Connections {
        target: SeletorDeProjeto
        function onAbrir() { (seletor.popup() as SeletorDeProjetoPopup).open() }
    }

    Puxador {
        id: puxadorDoPainel
        objectName: "puxadorDoPainel"
        visible: lateral.visible
        anchors { right: lateral.left; top: celula.top; bottom: celula.bottom }
        width: 6
        onArrastar: (d) => AreaTrabalho.redimensionarPainel(d)
    }
    Rectangle {
        id: lateral
        objectName: "painelLateral"
        visible: AreaTrabalho.painelAberto
        anchors { right: celula.right; top: celula.top; bottom: celula.bottom }
        width: visible ? AreaTrabalho.largura : 0
        color: Tema.superficie
        Accessible.role: Accessible.Pane
        Accessible.name: AreaTrabalho.tituloDe(AreaTrabalho.painelAtual)
        Rectangle { width: 1; height: parent.height; color: Tema.contornoVariante; z: 1 }
        CabecalhoPainel {
            id: cabecalhoDoPainel
            anchors { left: parent.left; leftMargin: 1; right: parent.right; top: parent.top }
        }
        Loader {
            anchors { left: parent.left; leftMargin: 1; right: parent.right; top: cabecalhoDoPainel.bottom; bottom: parent.bottom }
            active: lateral.visible
            sourceComponent: Component {
                ConteudoDoPainel {
                    objectName: "conteudoDoPainel"
                    painel: AreaTrabalho.painelAtual
                    prefixo: ({ projeto: "proj-", arquivo: "arquivo-", biblioteca: "biblioteca-", resumo: "resumo-",
                                terminal: "term-", navegador: "web-", tarefas: "tarefas-" })[AreaTrabalho.painelAtual] || ""
                    conversaId: AreaTrabalho.conversaId
                }
            }
        }
    }
}
