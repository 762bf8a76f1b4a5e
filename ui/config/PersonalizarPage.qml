import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config
import Vexora.Extensoes

// "Personalizar": plugins, skills, connections and MCP servers, one section
// at a time, with one search for them all (Ctrl+F), a refresh, the
// "Adicionar" menu and the list of what is installed: a side menu from 760
// wide, else tabs and a strip of chips.
Rectangle {
    id: pagina
    objectName: "personalizar"
    property string secaoInicial: "habilidades"
    readonly property PersonalizarPageState estado: vm
    color: Tema.fundo

    PersonalizarPageState { id: vm; secaoInicial: pagina.secaoInicial }
    readonly property var categoriaDa: ({ "habilidades": "habilidade", "conexoes": "conexao", "mcp": "mcp" })

    Shortcut {
        sequences: ["Ctrl+F", "Meta+F"]
        context: Qt.WindowShortcut
        enabled: pagina.visible && pilha.depth === 1
        onActivated: pagina.focarBusca()
    }
    function _campoDe(item, nome) { return item[nome] }
    // The add menu's dialogs hand the keyboard back to where it was.
    function voltarAoAdicionar() {
        const b = pilha.currentItem ? pagina._campoDe(pilha.currentItem, "botaoAdicionar") : null
        if (b) b.forceActiveFocus()
    }
    function focarBusca() {
        const c = pilha.currentItem ? pagina._campoDe(pilha.currentItem, "campoDeBusca") : null
        if (c) c.forceActiveFocus()
    }

    // The plugin actions of the add menu; their review and link dialogs.
    AcoesDePluginsNaTela {
        id: acoesDoHub
        onAviso: (texto) => barra.mostrar(texto)
        onTerminou: vm.irParaOsPlugins(true)
        onRevisar: (ficha) => {
            const d = revisaoDoHub.popup() as FichaDoPlugin
            d.ficha = ficha
            d.paraInstalar = true
            d.open()
        }
    }
    SobDemanda {
        id: revisaoDoHub
        sourceComponent: FichaDoPlugin {
            estado: acoesDoHub
            onClosed: pagina.voltarAoAdicionar()
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(460, pagina.width - 32)
        }
    }
    SobDemanda {
        id: linkDoHub
        sourceComponent: DialogoDeLink {
            estado: acoesDoHub
            onClosed: pagina.voltarAoAdicionar()
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(460, pagina.width - 32)
        }
    }

    function adicionar(valor) {
        if (valor === "link") {
            const d = linkDoHub.popup() as DialogoDeLink
            d.limpar()
            d.open()
        } else if (valor === "arquivo") {
            acoesDoHub.instalarDeArquivo()
        } else if (valor === "mcp") {
            vm.irPara("mcp")
        } else if (valor === "conexao") {
            vm.irPara("conexoes")
        } else if (valor === "automacoes") {
            pilha.push(cAutomacoes)
        }
    }
    readonly property var entradasDoMenu: {
        const r = [{ "icone": "elo", "rotulo": Idioma.t("Plugin por link"), "valor": "link" }]
        if (acoesDoHub.podeEscolherArquivo) r.push({ "icone": "arquivo", "rotulo": Idioma.t("Plugin de um arquivo"), "valor": "arquivo" })
        r.push({ "icone": "hub", "rotulo": Idioma.t("Servidor MCP"), "valor": "mcp" })
        r.push({ "icone": "pessoaMais", "rotulo": Idioma.t("Conectar uma conta"), "valor": "conexao" })
        r.push({ "icone": "raio", "rotulo": Idioma.t("Automações do Vexora"), "valor": "automacoes" })
        return r
    }
    MenuNoPonteiro {
        id: menuAdicionar
        objectName: "personalizar-adicionar-menu"
        itens: pagina.entradasDoMenu
        onEscolhido: (v) => pagina.adicionar(v)
    }

    StackView {
        id: pilha
        anchors.fill: parent
        initialItem: cHub
        Keys.onEscapePressed: (e) => {
            if (depth > 1) { pop(); e.accepted = true } else e.accepted = false
        }
    }

    Component {
        id: cAutomacoes
        Rectangle {
            objectName: "personalizar-automacoes"
            color: Tema.fundo
            BotaoDeFerramenta {
                id: voltar
                objectName: "personalizar-voltar"
                anchors { left: parent.left; top: parent.top; margins: 8 }
                icone: "voltar"
                dica: Idioma.t("Voltar")
                Accessible.name: Idioma.t("Voltar")
                onClicked: pilha.pop()
            }
            AutomacoesVexoraPage {
                anchors { left: parent.left; right: parent.right; top: voltar.bottom; bottom: parent.bottom }
            }
            Component.onCompleted: voltar.forceActiveFocus()
        }
    }

    // One entry of the side menu: a section or an installed item.
    // A button, not an ItemDelegate: a delegate is announced as a list item.
    component EntradaDoMenu: AbstractButton {
        id: entrada
        property string icone: ""
        property real tamanhoIcone: 18
        property bool atual: false
        height: 40
        horizontalPadding: 12
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.selectable: true
        Accessible.selected: atual
        Accessible.onPressAction: entrada.clicked()
        background: Rectangle {
            radius: 10
            color: entrada.atual ? Tema.foco : entrada.down ? Tema.foco : entrada.hovered ? Tema.pairar : "transparent"
        }
        contentItem: Row {
            spacing: 10
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: entrada.tamanhoIcone + 4
                text: entrada.icone
                color: entrada.atual ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                font.pixelSize: entrada.tamanhoIcone
                Accessible.ignored: true
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: entrada.availableWidth - entrada.tamanhoIcone - 14
                text: entrada.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                font.weight: entrada.atual ? Font.DemiBold : Font.Normal
                Accessible.ignored: true
            }
        }
    }

    // A compact chip: a section tab or an installed item of the strip.
    component Chip: Botao {
        id: chip
        property string icone: ""
        property real tamanhoIcone: 16
        property bool atual: false
        height: 34
        highlighted: atual
        leftPadding: 12
        rightPadding: 12
        Accessible.role: Accessible.Button
        Accessible.name: rotulo
        Accessible.selectable: true
        Accessible.selected: atual
        property string rotulo: ""
        text: icone + "  " + rotulo
    }

    Component {
        id: cHub
        Item {
            id: hub
            readonly property bool larga: vm.layoutLargo(width)
            readonly property Item campoDeBusca: cabecalho.campo
            readonly property Item botaoAdicionar: cabecalho.botaoAdicionar

            // ----------------------------------------------------- side menu
            Rectangle {
                id: menuLateral
                visible: hub.larga
                width: hub.larga ? 248 : 0
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                color: Tema.superficieAlta
                ListView {
                    id: listaDoMenu
                    objectName: "personalizar-menu"
                    anchors { fill: parent; margins: 10 }
                    clip: true
                    model: vm.instalados
                    spacing: 2
                    ScrollBar.vertical: BarraDeRolagem {}
                    header: Column {
                        width: listaDoMenu.width
                        spacing: 2
                        bottomPadding: 4
                        Repeater {
                            model: vm.secoes
                            EntradaDoMenu {
                                required property var modelData
                                objectName: "personalizar-secao-" + modelData.nome
                                width: parent.width
                                icone: modelData.icone
                                text: modelData.rotulo
                                atual: vm.secao === modelData.nome
                                onClicked: vm.irPara(modelData.nome)
                            }
                        }
                        Text {
                            topPadding: 16
                            bottomPadding: 4
                            leftPadding: 10
                            text: Idioma.t("Instalados")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Texto {
                            visible: vm.instalados.length === 0
                            leftPadding: 10
                            width: parent.width
                            text: Idioma.t("Nada instalado ainda.")
                            fraco: true
                            tamanho: 12
                        }
                    }
                    delegate: EntradaDoMenu {
                        required property var modelData
                        objectName: "personalizar-instalado-" + modelData.identificador
                        width: listaDoMenu.width
                        height: 36
                        icone: modelData.icone
                        tamanhoIcone: 16
                        text: modelData.nome
                        onClicked: vm.abrirInstalado(modelData.identificador)
                    }
                }
            }
            Rectangle {
                id: divisor
                visible: hub.larga
                width: hub.larga ? 1 : 0
                anchors { left: menuLateral.right; top: parent.top; bottom: parent.bottom }
                color: Tema.contornoVariante
            }

            // ------------------------------------------------ tabs and strip
            Flickable {
                id: abas
                objectName: "personalizar-abas"
                visible: !hub.larga
                // Clear of the page's close button in the top right corner.
                anchors { left: parent.left; right: parent.right; rightMargin: 48; top: parent.top }
                height: hub.larga ? 0 : 50
                contentWidth: linhaDasAbas.implicitWidth + 32
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: linhaDasAbas
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Repeater {
                        model: vm.secoes
                        Chip {
                            required property var modelData
                            objectName: "personalizar-secao-" + modelData.nome
                            icone: modelData.icone
                            rotulo: modelData.rotulo
                            atual: vm.secao === modelData.nome
                            onClicked: vm.irPara(modelData.nome)
                        }
                    }
                }
            }
            ListView {
                id: faixa
                objectName: "personalizar-instalados-faixa"
                visible: !hub.larga && vm.instalados.length > 0
                anchors { left: parent.left; right: parent.right; top: abas.bottom }
                height: visible ? 40 : 0
                leftMargin: 16
                rightMargin: 16
                orientation: ListView.Horizontal
                spacing: 6
                clip: true
                model: vm.instalados
                Accessible.role: Accessible.Grouping
                Accessible.name: Idioma.t("Instalados")
                header: Label {
                    height: faixa.height
                    rightPadding: 8
                    verticalAlignment: Text.AlignVCenter
                    text: Idioma.t("Instalados")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.ignored: true
                }
                delegate: Chip {
                    required property var modelData
                    objectName: "personalizar-instalado-" + modelData.identificador
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    height: 30
                    icone: modelData.icone
                    tamanhoIcone: 14
                    rotulo: modelData.nome
                    font.pixelSize: Tema.tamanho(12)
                    onClicked: vm.abrirInstalado(modelData.identificador)
                }
            }

            // ------------------------------------------------------- content
            Item {
                id: conteudo
                anchors {
                    left: hub.larga ? divisor.right : parent.left
                    right: parent.right
                    top: hub.larga ? parent.top : faixa.bottom
                    bottom: parent.bottom
                }
                CabecalhoDoHub {
                    id: cabecalho
                    // At the top only when wide: clear of the page's close button.
                    anchors { left: parent.left; right: parent.right; rightMargin: hub.larga ? 40 : 0; top: parent.top }
                    larga: hub.larga
                    estado: vm
                    onAdicionar: (origem) => menuAdicionar.abrirEm(origem, 0, origem.height + 4)
                }
                Loader {
                    id: corpo
                    objectName: "personalizar-corpo"
                    anchors { left: parent.left; right: parent.right; top: cabecalho.bottom; bottom: parent.bottom }
                    // A refresh makes the body anew, which loads again.
                    property int recarga: vm.recarga
                    onRecargaChanged: { active = false; active = true }
                    sourceComponent: vm.secao === "plugins" ? cPlugins : cHabilidades
                }
                Component {
                    id: cPlugins
                    SecaoPlugins {
                        busca: vm.busca
                        meusPlugins: vm.meusPlugins
                        onTrocarVista: (meus) => vm.meusPlugins = meus
                        onAvisar: (texto) => barra.mostrar(texto)
                    }
                }
                Component {
                    id: cHabilidades
                    HabilidadesPage {
                        categoriaFixa: pagina.categoriaDa[vm.secao] || "habilidade"
                        buscaDeFora: true
                        textoDaBusca: vm.busca
                        abaInicial: 0
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        z: 10
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
