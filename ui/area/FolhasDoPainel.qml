import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The panel's sheets from its bottom edge: run configurations, tests,
// problems and the unsaved changes; and the quick-open dialog. Each shows
// what it was opened with, and focus goes back where it was when it closes.
Item {
    id: folhas
    property EstadoDoProjetoPainel estado
    property Item painel
    readonly property real alturaDaJanela: painel && painel.Window.window ? painel.Window.window.height : 800

    function abrir(qual, conteudo) {
        if (qual === "busca") { busca.open(); return }
        // No sheet ever sees another one's content.
        folha.conteudo = null
        folha.qual = qual
        folha.conteudo = conteudo
        folha.filtro = ""
        folha.open()
    }

    Popup {
        id: folha
        objectName: "folha-" + qual
        property string qual
        NomeDoPopup {
            popup: folha
            nome: folha.qual === "execucoes" ? Idioma.t("Executar e depurar") : folha.qual === "testes" ? Idioma.t("Testes do projeto")
                : folha.qual === "problemas" ? Idioma.t("Problemas") : folha.qual === "diff" ? Idioma.t("Alterações não salvas")
                : Idioma.t("Abrir projeto em")
        }
        property var conteudo
        // The problems sheet's severity filter, none at first.
        property string filtro: ""
        property Item _focoAnterior: null
        parent: folhas.painel
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: parent ? parent.width : 400
        readonly property real fracao: qual === "testes" ? 0.76 : qual === "diff" ? 0.78 : 0.72
        readonly property real maximo: qual === "testes" ? 620 : qual === "diff" ? 640 : qual === "editores" ? 480 : 560
        height: Math.min(folhas.alturaDaJanela * fracao, maximo, parent ? parent.height - 12 : maximo)
        x: 0
        y: parent ? parent.height - height : 0
        padding: 0
        background: Rectangle {
            color: Tema.superficie
            radius: 14
            border.color: Tema.contornoVariante
            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 6; width: 36; height: 4; radius: 2; color: Tema.contornoVariante }
        }
        onAboutToShow: {
            const j = folhas.painel.Window.window
            _focoAnterior = j ? j.activeFocusItem : null
        }
        onOpened: conteudoDaFolha.forceActiveFocus()
        onClosed: if (_focoAnterior) _focoAnterior.forceActiveFocus()
        FocusScope {
            id: conteudoDaFolha
            width: folha.availableWidth
            height: folha.availableHeight
            Loader {
                anchors { fill: parent; topMargin: 14 }
                focus: true
                sourceComponent: folha.qual === "execucoes" ? execucoes : folha.qual === "testes" ? testes
                               : folha.qual === "problemas" ? problemas : folha.qual === "diff" ? diff
                               : folha.qual === "editores" ? editores : null
            }
        }
    }

    component Cabeca: Item {
        id: cabeca
        property string icone
        property string titulo
        property string subtitulo
        property string fim
        width: parent ? parent.width : 0
        height: subtitulo !== "" ? 52 : 40
        // An icon of the set, or a sign the text faces carry.
        Item {
            id: glifo
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: ConjuntoDeIcones.tem(cabeca.icone) ? 18 : sinal.implicitWidth
            height: 18
            Icone {
                visible: ConjuntoDeIcones.tem(cabeca.icone)
                nome: cabeca.icone
                cor: Tema.primaria
                lado: 18
            }
            Label {
                id: sinal
                visible: !ConjuntoDeIcones.tem(cabeca.icone)
                anchors.verticalCenter: parent.verticalCenter
                text: cabeca.icone
                color: Tema.primaria
                font.pixelSize: 18
                Accessible.ignored: true
            }
        }
        Column {
            anchors { left: glifo.right; leftMargin: 10; right: fimDaCabeca.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            Text {
                objectName: "tituloDaFolha"
                width: parent.width
                elide: Text.ElideRight
                text: cabeca.titulo
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "subtituloDaFolha"
                visible: cabeca.subtitulo !== ""
                width: parent.width
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: cabeca.subtitulo
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: fimDaCabeca
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            Label {
                visible: cabeca.fim !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: cabeca.fim
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
            BotaoDeFerramenta {
                objectName: "fecharFolha"
                icone: "fechar"
                dica: Idioma.t("Fechar")
                Accessible.name: dica
                onClicked: folha.close()
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
    }

    component TextoVazio: Label {
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Component {
        id: execucoes
        FocusScope {
            Cabeca {
                id: cabecaDeExecucoes
                icone: "reproduzir"
                titulo: Idioma.t("Executar e depurar")
                subtitulo: Idioma.t("Configurações de .vexora/run.json e VS Code. Cada ação roda como tarefa deste chat e pode ser interrompida.")
            }
            ListView {
                id: listaDeExecucoes
                objectName: "listaDeExecucoes"
                anchors { left: parent.left; right: parent.right; top: cabecaDeExecucoes.bottom; bottom: parent.bottom }
                clip: true
                focus: true
                model: folha.conteudo || []
                ScrollBar.vertical: BarraDeRolagem {}
                delegate: Item {
                    id: execucao
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: 56
                    Label {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: ">_"
                        font.family: Tema.mono
                        color: Tema.sobreSuperficieVariante
                        Accessible.ignored: true
                    }
                    Column {
                        x: 44
                        width: parent.width - 44 - botoes.width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        Label {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: execucao.modelData.nome
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            font.weight: Font.DemiBold
                        }
                        Label {
                            width: parent.width
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: execucao.modelData.subtitulo
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.mono
                            font.pixelSize: Tema.tamanho(11)
                        }
                    }
                    Row {
                        id: botoes
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        BotaoDeFerramenta {
                            id: executar
                            objectName: "executar-" + execucao.index
                            focus: execucao.index === 0
                            icone: "reproduzir"
                            dica: Idioma.t("Executar")
                            Accessible.name: Idioma.t("Executar") + " " + execucao.modelData.nome
                            onClicked: { folha.close(); folhas.estado.rodarConfiguracao(execucao.index, false) }
                        }
                        BotaoDeFerramenta {
                            objectName: "depurar-" + execucao.index
                            visible: execucao.modelData.depuravel
                            icone: "ajustes"
                            dica: Idioma.t("Depurar")
                            Accessible.name: Idioma.t("Depurar") + " " + execucao.modelData.nome
                            onClicked: { folha.close(); folhas.estado.rodarConfiguracao(execucao.index, true) }
                        }
                        // Keeps every run button in one column.
                        Item {
                            visible: !execucao.modelData.depuravel
                            width: executar.width
                            height: 1
                        }
                    }
                }
            }
            TextoVazio {
                anchors.fill: listaDeExecucoes
                visible: listaDeExecucoes.count === 0
                text: Idioma.t("Nenhuma configuração de execução encontrada.")
            }
        }
    }

    Component {
        id: testes
        FocusScope {
            id: ft
            readonly property var c: folha.conteudo || ({})
            Cabeca {
                id: cabecaDeTestes
                icone: "frasco"
                titulo: Idioma.t("Testes do projeto")
                subtitulo: ft.c.subtitulo || ""
            }
            Label {
                objectName: "chipDaExecucao"
                visible: (ft.c.chip || "") !== ""
                anchors { right: parent.right; rightMargin: 48; top: parent.top; topMargin: 14 }
                leftPadding: 15
                text: ft.c.chip || ""
                color: ft.c.verificado ? "#1F9D55" : Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10.5)
                HoverHandler { id: sobreOChip }
                ToolTip.visible: sobreOChip.hovered
                ToolTip.text: ft.c.execucao || ""
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: ft.c.verificado ? "certo" : "desfazer"
                    cor: parent.color
                    lado: 12
                }
            }
            Column {
                id: topoDeTestes
                anchors { left: parent.left; right: parent.right; top: cabecaDeTestes.bottom }
                spacing: 6
                topPadding: 6
                Label {
                    objectName: "resumoDosTestes"
                    visible: (ft.c.resumo || "") !== ""
                    x: 14
                    text: ft.c.resumo || ""
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Flow {
                    x: 14
                    width: parent.width - 28
                    spacing: 6
                    Repeater {
                        model: ft.c.comandos || []
                        Botao {
                            required property var modelData
                            required property int index
                            objectName: "comandoDeTeste-" + index
                            focus: index === 0
                            implicitHeight: 30
                            font.family: Tema.mono
                            font.pixelSize: Tema.tamanho(11.5)
                            icone: "reproduzir"
                            text: modelData
                            Accessible.name: Idioma.t("Executar") + " " + modelData
                            onClicked: { folha.close(); folhas.estado.rodarTeste(modelData) }
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                LinhaVexora {
                    id: abreCobertura
                    objectName: "secaoDaCobertura"
                    property bool aberta: false
                    visible: (ft.c.cobertura || []).length > 0
                    width: parent.width
                    height: visible ? 32 : 0
                    text: ft.c.tituloDaCobertura || ""
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    contentItem: Row {
                        spacing: 8
                        Icone {
                            anchors.verticalCenter: parent.verticalCenter
                            nome: abreCobertura.aberta ? "aberto" : "fechado"
                            cor: Tema.sobreSuperficieVariante
                            lado: 14
                        }
                        Icone {
                            anchors.verticalCenter: parent.verticalCenter
                            nome: "grafico"
                            cor: Tema.sobreSuperficie
                            lado: 15
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: abreCobertura.availableWidth - 45
                            text: abreCobertura.text
                            font: abreCobertura.font
                            color: Tema.sobreSuperficie
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                    Accessible.name: (ft.c.tituloDaCobertura || "") + ", " + (aberta ? Idioma.t("expandida") : Idioma.t("recolhida"))
                    Accessible.onPressAction: clicked()
                    onClicked: aberta = !aberta
                }
                Repeater {
                    model: abreCobertura.aberta ? ft.c.cobertura : []
                    Item {
                        required property var modelData
                        width: topoDeTestes.width
                        height: 22
                        Label {
                            x: 28
                            width: parent.width - 110
                            elide: Text.ElideMiddle
                            textFormat: Text.PlainText
                            text: parent.modelData.arquivo
                            color: Tema.sobreSuperficie
                            font.family: Tema.mono
                            font.pixelSize: Tema.tamanho(11)
                        }
                        Label {
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            text: parent.modelData.cobertura
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11)
                        }
                    }
                }
            }
            ListView {
                id: arquivosDeTeste
                objectName: "arquivosDeTeste"
                anchors { left: parent.left; right: parent.right; top: topoDeTestes.bottom; bottom: parent.bottom }
                clip: true
                model: ft.c.arquivos || []
                ScrollBar.vertical: BarraDeRolagem {}
                delegate: LinhaVexora {
                    id: arquivoDeTeste
                    required property var modelData
                    width: ListView.view.width
                    height: 40
                    Accessible.name: modelData.caminho + ", " + modelData.linguagem
                    Accessible.onPressAction: clicked()
                    contentItem: Column {
                        Label {
                            leftPadding: 22
                            text: arquivoDeTeste.modelData.caminho
                            textFormat: Text.PlainText
                            Icone {
                                anchors.verticalCenter: parent.verticalCenter
                                nome: "caixaMarcada"
                                cor: Tema.sobreSuperficie
                                lado: 15
                            }
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                        }
                        Label {
                            leftPadding: 22
                            text: arquivoDeTeste.modelData.linguagem
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(10.5)
                        }
                    }
                    onClicked: { folha.close(); folhas.estado.abrirDaBusca(modelData.caminho, modelData.tamanho) }
                }
            }
            TextoVazio {
                anchors.fill: arquivosDeTeste
                visible: arquivosDeTeste.count === 0
                text: Idioma.t("Nenhum teste detectado.")
            }
        }
    }

    // A row of the external editors' sheet: a badge, a title and a line
    // under it, pressed by Enter as by a click.
    component LinhaDeEditor: LinhaVexora {
        id: linha
        property string selo
        // An icon of the set in the badge, in place of selo's letters.
        property string iconeDoSelo
        property color corDoSelo: Tema.primaria
        property string titulo
        property string detalhe
        property string fim  // an icon of the set at the end
        width: ListView.view ? ListView.view.width : parent.width
        height: detalhe !== "" ? 52 : 44
        Accessible.name: detalhe !== "" ? titulo + ", " + detalhe : titulo
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Row {
            spacing: 12
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                radius: 8
                color: Qt.rgba(linha.corDoSelo.r, linha.corDoSelo.g, linha.corDoSelo.b, 0.10)
                Icone {
                    visible: linha.iconeDoSelo !== ""
                    anchors.centerIn: parent
                    nome: linha.iconeDoSelo
                    cor: linha.corDoSelo
                    lado: 17
                }
                Label {
                    visible: linha.iconeDoSelo === ""
                    anchors.centerIn: parent
                    text: linha.selo
                    color: linha.corDoSelo
                    font.pixelSize: 17
                    Accessible.ignored: true
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: linha.availableWidth - 30 - 16 - 2 * 12
                Label {
                    width: parent.width
                    elide: Text.ElideRight
                    text: linha.titulo
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                }
                Label {
                    visible: linha.detalhe !== ""
                    width: parent.width
                    elide: Text.ElideRight
                    text: linha.detalhe
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                }
            }
            Icone {
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                nome: linha.fim
                cor: Tema.sobreSuperficieVariante
                lado: 16
            }
        }
    }

    Component {
        id: editores
        FocusScope {
            focus: true
            // Each editor's own colour behind its symbol.
            readonly property var cores: ({ vscode: "#0078D4", cursor: "#6E56CF", windsurf: "#0F9D8A",
                                            vscodium: "#2F80ED", sublime: "#FF9800" })
            Cabeca {
                id: cabecaDeEditores
                icone: "codigo"
                titulo: Idioma.t("Abrir projeto em")
                subtitulo: folha.conteudo || ""
            }
            LinhaDeEditor {
                id: pastaNoSistema
                objectName: "abrirPastaNoSistema"
                anchors.top: cabecaDeEditores.bottom
                width: parent.width
                focus: true
                iconeDoSelo: "pasta"
                titulo: Idioma.t("Abrir pasta no sistema")
                KeyNavigation.down: listaDeEditores
                onClicked: { folha.close(); folhas.estado.abrirPastaNoSistema() }
            }
            ListView {
                id: listaDeEditores
                objectName: "listaDeEditores"
                anchors { left: parent.left; right: parent.right; top: pastaNoSistema.bottom; bottom: parent.bottom }
                clip: true
                model: folhas.estado ? folhas.estado.editoresExternos : []
                ScrollBar.vertical: BarraDeRolagem {}
                KeyNavigation.up: pastaNoSistema
                delegate: LinhaDeEditor {
                    required property var modelData
                    required property int index
                    objectName: "ide-" + modelData.id
                    selo: modelData.id === "sublime" ? "S" : "‹›"
                    corDoSelo: cores[modelData.id] || Tema.primaria
                    titulo: modelData.nome
                    detalhe: Idioma.t("Abre a pasta e posiciona no arquivo atual")
                    fim: "abrirFora"
                    onClicked: { const i = index; folha.close(); folhas.estado.abrirNoEditorExterno(i) }
                }
            }
            IndicadorDeEspera {
                objectName: "detectandoEditores"
                anchors.centerIn: listaDeEditores
                running: visible
                visible: folhas.estado && folhas.estado.detectandoEditores
                Accessible.name: Idioma.t("Procurando editores")
            }
            TextoVazio {
                objectName: "semEditores"
                anchors.fill: listaDeEditores
                visible: folhas.estado && !folhas.estado.detectandoEditores && listaDeEditores.count === 0
                text: Idioma.t("Nenhum editor externo compatível foi encontrado.")
            }
        }
    }

    Component {
        id: problemas
        FocusScope {
            id: fp
            readonly property var todos: folha.conteudo || []
            function quantos(s) { return todos.filter(p => p.severidade === s).length }
            Cabeca {
                id: cabecaDeProblemas
                icone: "aviso"
                titulo: Idioma.t("Problemas")
                fim: String(fp.todos.length)
            }
            Flickable {
                id: chips
                anchors { left: parent.left; right: parent.right; top: cabecaDeProblemas.bottom }
                height: 40
                contentWidth: linhaDeChips.width
                clip: true
                Row {
                    id: linhaDeChips
                    x: 10
                    y: 5
                    spacing: 6
                    Repeater {
                        model: [{ s: "", t: Idioma.t("Todos"), n: fp.todos.length },
                                { s: "erro", t: Idioma.t("Erros"), n: fp.quantos("erro") },
                                { s: "aviso", t: Idioma.t("Avisos"), n: fp.quantos("aviso") },
                                { s: "informacao", t: Idioma.t("Informações"), n: fp.quantos("informacao") }]
                        Botao {
                            required property var modelData
                            objectName: "filtro-" + (modelData.s || "todos")
                            focus: modelData.s === ""
                            implicitHeight: 30
                            checkable: true
                            checked: folha.filtro === modelData.s
                            highlighted: checked
                            text: modelData.t + " " + modelData.n
                            onClicked: folha.filtro = modelData.s
                        }
                    }
                }
            }
            ListView {
                id: listaDeProblemas
                objectName: "listaDeProblemas"
                anchors { left: parent.left; right: parent.right; top: chips.bottom; bottom: parent.bottom }
                clip: true
                model: fp.todos.filter(p => folha.filtro === "" || p.severidade === folha.filtro)
                ScrollBar.vertical: BarraDeRolagem {}
                delegate: LinhaVexora {
                    id: problema
                    required property var modelData
                    required property int index
                    objectName: "problema-" + index
                    width: ListView.view.width
                    height: 48
                    Accessible.name: modelData.mensagem + ", " + modelData.subtitulo
                    Accessible.onPressAction: clicked()
                    contentItem: Row {
                        spacing: 10
                        Icone {
                            anchors.verticalCenter: parent.verticalCenter
                            nome: problema.modelData.severidade === "erro" ? "erro" : problema.modelData.severidade === "aviso" ? "aviso" : "info"
                            cor: problema.modelData.severidade === "erro" ? Tema.erro : problema.modelData.severidade === "aviso" ? "#F57C00" : Tema.primaria
                            lado: 16
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: problema.width - 50
                            Label {
                                width: parent.width
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: problema.modelData.mensagem
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12.5)
                            }
                            Label {
                                width: parent.width
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: problema.modelData.subtitulo
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(10.5)
                            }
                        }
                    }
                    onClicked: {
                        const p = modelData
                        folha.close()
                        folhas.estado.editor.irPara(p.linha, p.coluna)
                    }
                }
            }
            TextoVazio {
                anchors.fill: listaDeProblemas
                visible: listaDeProblemas.count === 0
                text: Idioma.t("Nenhum problema encontrado.")
            }
        }
    }

    Component {
        id: diff
        FocusScope {
            id: fd
            readonly property var d: folha.conteudo || ({ linhas: [], adicionadas: 0, removidas: 0 })
            Cabeca {
                id: cabecaDoDiff
                icone: "\u00B1"
                titulo: Idioma.t("Alterações não salvas")
                subtitulo: "+" + fd.d.adicionadas + "  \u2212" + fd.d.removidas
            }
            ListView {
                id: linhasDoDiff
                objectName: "linhasDoDiff"
                anchors { left: parent.left; right: parent.right; top: cabecaDoDiff.bottom; bottom: parent.bottom }
                clip: true
                focus: true
                model: fd.d.linhas
                ScrollBar.vertical: BarraDeRolagem {}
                delegate: Rectangle {
                    required property var modelData
                    readonly property color cor: modelData.tipo === "mais" ? "#1F9D55" : modelData.tipo === "menos" ? Tema.erro : Tema.sobreSuperficieVariante
                    width: ListView.view.width
                    height: 18
                    color: modelData.tipo === "contexto" ? "transparent" : Qt.rgba(cor.r, cor.g, cor.b, 0.08)
                    Text {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: parent.modelData.texto
                        color: parent.cor
                        font.family: Tema.mono
                        font.pixelSize: Tema.tamanho(11.5)
                    }
                }
            }
            TextoVazio {
                anchors.fill: linhasDoDiff
                visible: linhasDoDiff.count === 0
                text: Idioma.t("Nenhuma alteração.")
            }
        }
    }

    BuscaRapidaDoProjeto {
        id: busca
        estado: folhas.estado
    }
}
