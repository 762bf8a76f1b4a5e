import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos
import Vexora.Extensoes

// "Habilidades": the account's skills, its connections and the MCP servers
// in three tabs with counters; one search text for the three, and each
// tab's filter chips. The skills and connections bodies show what the
// account's load says until the account service gives them.
Rectangle {
    id: pagina
    objectName: "HabilidadesPage"
    color: Tema.fundo
    property int abaInicial: 0
    property string categoriaFixa: ""
    readonly property HabilidadesPageState estado: vm
    readonly property bool estreita: (Window.window ? Window.window.width : width) < 420
    readonly property var categorias: ["habilidade", "conexao", "mcp"]
    readonly property int abaVista: categoriaFixa === "" ? vm.aba : Math.max(0, categorias.indexOf(categoriaFixa))

    HabilidadesPageState { id: vm }
    Component.onCompleted: vm.abaInicial = pagina.abaInicial

    readonly property var chipsDaAba: ({
        "habilidade": [["todos", "Todos"], ["ativas", "Ativas"], ["disponiveis", "Disponíveis"]],
        "conexao": [["todos", "Todos"], ["conectado", "Conectado"], ["desconectado", "Desconectado"]],
        "mcp": [["todos", "Todos"], ["ativas", "Ativas"], ["local", "Local"], ["remoto", "Remoto"]]
    })
    readonly property var dicaDaBusca: ({ "habilidade": "Buscar habilidade", "conexao": "Buscar conexão ou conta",
                                          "mcp": "Buscar servidor ou ferramenta MCP" })

    TabBar {
        id: abas
        objectName: "habilidades-abas"
        visible: pagina.categoriaFixa === ""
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
            icone: "\u2756"
            rotulo: Idioma.t("Habilidades")
            contagem: vm.ativas
            estreita: pagina.estreita
        }
        RotuloAba {
            objectName: "habilidades-aba-conexao"
            icone: "\u{1F517}"
            rotulo: Idioma.t("Conexões")
            contagem: vm.conexoes
            estreita: pagina.estreita
        }
        RotuloAba {
            objectName: "habilidades-aba-mcp"
            icone: "\u2B21"
            rotulo: "MCP"
            contagem: vm.mcpLigados
            estreita: pagina.estreita
        }
    }

    BusyIndicator {
        objectName: "habilidades-carregando"
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }

    // The summary, the search and the chips of one tab.
    component CabecaDaAba: Column {
        id: cabeca
        property string categoria: "habilidade"
        width: parent ? parent.width : 0
        spacing: 10
        topPadding: 12
        bottomPadding: 4
        Flow {
            visible: pagina.categoriaFixa === ""
            x: 24
            width: cabeca.width - 48
            spacing: 18
            Repeater {
                model: cabeca.categoria === "mcp"
                       ? [["\u25A4", vm.mcpServidores, "Servidores"], ["\u25CF", vm.mcpLigados, "Ativas"], ["\u{1F527}", vm.mcpFerramentas, "ferramentas"]]
                       : cabeca.categoria === "conexao"
                       ? [["\u{1F517}", 0, "Conectado"], ["\u263A", 0, "Contas"], ["\u25CF", 0, "Ativas"]]
                       : [["\u25CF", vm.ativas, "Ativas"], ["\u2756", 0, "Disponíveis"], ["\u2211", 0, "Total"]]
                Row {
                    required property var modelData
                    spacing: 5
                    Label { text: modelData[0]; color: Tema.primaria; Accessible.ignored: true }
                    Texto {
                        objectName: "resumo-" + cabeca.categoria + "-" + modelData[2]
                        text: modelData[1] + " " + Idioma.t(modelData[2])
                        negrito: true
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
        TextField {
            id: busca
            objectName: "habilidades-busca-" + cabeca.categoria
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
            Label {
                anchors { left: parent.left; leftMargin: 11; verticalCenter: parent.verticalCenter }
                text: Icones.de("busca")
                color: Tema.sobreSuperficieVariante
                Accessible.ignored: true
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
                text: Icones.de("fechar")
                dica: Idioma.t("Limpar")
                Accessible.name: Idioma.t("Limpar")
                onClicked: { vm.busca = ""; busca.forceActiveFocus() }
            }
        }
        Flickable {
            visible: pagina.categoriaFixa === "" || cabeca.categoria !== "habilidade"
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
    }

    // The skills and connections tabs: their summary, search, chips and the
    // load's sentence.
    Repeater {
        model: 2
        Flickable {
            id: corpoDaAba
            required property int index
            readonly property string categoria: pagina.categorias[index]
            objectName: "habilidades-corpo-" + categoria
            visible: !vm.carregando && pagina.abaVista === index
            anchors { left: parent.left; right: parent.right; top: abas.bottom; bottom: parent.bottom }
            contentHeight: corpo.implicitHeight + 32
            clip: true
            Column {
                id: corpo
                width: parent.width
                spacing: 12
                CabecaDaAba { categoria: corpoDaAba.categoria }
                ObsidianCartao {
                    visible: corpoDaAba.categoria === "conexao" && vm.busca === ""
                    x: 24
                    width: parent.width - 48
                }
                Texto {
                    objectName: "habilidades-mensagem-" + corpoDaAba.categoria
                    x: 24
                    width: parent.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.erroDaCarga !== "" ? Idioma.t(vm.erroDaCarga) : Idioma.t("Nada por aqui ainda.")
                    fraco: true
                    tamanho: 13
                }
            }
        }
    }

    MeusServidoresMcp {
        id: secaoMcp
        objectName: "habilidades-corpo-mcp"
        visible: !vm.carregando && pagina.abaVista === 2
        anchors { left: parent.left; right: parent.right; top: abas.bottom; bottom: parent.bottom }
        busca: vm.busca
        filtro: vm.filtroMcp
        habilidades: vm.habilidadesMcp
        cabecalhoDaPagina: Component { CabecaDaAba { categoria: "mcp"; width: secaoMcp.width } }
        onAvisar: (texto) => barra.mostrar(texto)
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
