import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Operacoes

// "Atividade ao vivo": who is online now, three live totals and the model
// and language rankings of a period, refreshed silently every 10 seconds.
// Names are masked each time the page opens.
Rectangle {
    id: pagina
    objectName: "AtividadeAdminPage"
    color: Tema.fundo
    signal abrirPagina(string fonte, string titulo)
    readonly property AtividadeAdminPageState estado: vm
    // The column heads and the one-line cards from this width of the list.
    readonly property bool larga: lista.larguraDoMiolo >= 850
    function focar() {
        const h = lista.headerItem
        if (h) h.forceActiveFocus()
    }

    AtividadeAdminPageState { id: vm }

    // A filter's pill: the icon, the text and a down arrow.
    component FiltroBotao: AbstractButton {
        id: pilula
        property string icone: ""
        property bool ativo: false
        property string dica: ""
        implicitHeight: 32
        implicitWidth: linhaDoBotao.implicitWidth + 24
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: pilula.text
        Accessible.description: pilula.dica
        Accessible.onPressAction: pilula.clicked()
        ToolTip.visible: hovered && dica !== ""
        ToolTip.text: dica
        ToolTip.delay: 600
        background: Rectangle {
            radius: height / 2
            color: pilula.ativo ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.10)
                                : pilula.hovered ? Tema.pairar : "transparent"
            border.color: pilula.ativo ? Tema.primaria : Tema.contornoVariante
        }
        // Children of the button itself: a content item would defer them.
        Item {
            anchors.fill: parent
            Row {
                id: linhaDoBotao
                anchors.centerIn: parent
                spacing: 6
                MarcaAdmin {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: pilula.icone !== ""
                    icone: pilula.icone
                    cor: pilula.ativo ? Tema.primaria : Tema.sobreSuperficieVariante
                    lado: 15
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pilula.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 220)
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    font.weight: pilula.ativo ? Font.DemiBold : Font.Normal
                    Accessible.ignored: true
                }
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "aberto"
                    cor: Tema.sobreSuperficieVariante
                    lado: 14
                }
            }
        }
    }

    // One filter: its pill and the menu it opens (the "all" entry first).
    component FiltroMenu: Item {
        id: filtro
        property string icone: ""
        property string rotulo: ""
        property string valor: ""
        property string todos: ""
        property var opcoes: []
        property string chave: ""
        signal escolheu(string valor)
        implicitWidth: botao.implicitWidth
        implicitHeight: botao.implicitHeight
        FiltroBotao {
            id: botao
            objectName: "filtro-" + filtro.chave
            icone: filtro.icone
            ativo: filtro.valor !== ""
            text: filtro.valor !== "" ? filtro.valor : filtro.rotulo
            dica: filtro.rotulo
            onClicked: {
                const m = menu.popup() as MenuNoPonteiro
                const itens = [{ rotulo: filtro.todos, valor: "", marcado: filtro.valor === "" }]
                for (const o of filtro.opcoes) itens.push({ rotulo: o, valor: o, marcado: filtro.valor === o })
                m.itens = itens
                m.abrirEm(botao, 0, botao.height + 4)
            }
        }
        SobDemanda {
            id: menu
            visible: false
            sourceComponent: Component {
                MenuNoPonteiro {
                    objectName: "menu-filtro-" + filtro.chave // qmllint disable unqualified
                    titulo: filtro.rotulo // qmllint disable unqualified
                    onEscolhido: (v) => filtro.escolheu(v) // qmllint disable unqualified
                }
            }
        }
    }

    // A tag of the shared look, named for the screen reader by its text.
    component Tag: AdminStatusTag {}

    ListView {
        id: lista
        objectName: "atividade-lista"
        anchors.fill: parent
        clip: true
        spacing: 8
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        currentIndex: -1
        keyNavigationEnabled: false
        onCountChanged: currentIndex = -1
        bottomMargin: 24
        reuseItems: true
        // The header grows as the figures come: a list read from its top
        // stays at its top instead of keeping the first card in place.
        property bool _noTopo: true
        onContentYChanged: _noTopo = contentY <= originY + 1
        onOriginYChanged: if (_noTopo) contentY = originY
        // Pulling the list down loads again, visibly.
        onDragEnded: if (contentY < originY - 64) vm.carregar()
        // The accounts only with the content shown.
        model: !vm.carregando && vm.erro === "" ? vm.contas : null
        readonly property real larguraDoMiolo: Math.min(width, 1220) - 32
        readonly property real margem: (width - larguraDoMiolo) / 2

        header: FocusScope {
            width: lista.width // qmllint disable unqualified
            id: cabecalho
            // Focus given to the header itself goes on to its first button;
            // a control pressed inside keeps it.
            onActiveFocusChanged: if (activeFocus && Window.activeFocusItem === cabecalho) privacidade.forceActiveFocus()
            implicitHeight: topo.implicitHeight + 20
            Column {
                id: topo
                x: lista.margem // qmllint disable unqualified
                y: 12
                width: lista.larguraDoMiolo // qmllint disable unqualified
                spacing: 12
                Item {
                    width: parent.width
                    implicitHeight: atualizar.implicitHeight
                    Text {
                        anchors { left: parent.left; right: privacidade.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Atividade ao vivo")
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(20)
                        font.weight: Font.Black
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    BotaoDeFerramenta {
                        id: privacidade
                        objectName: "atividade-privacidade"
                        anchors { right: atualizar.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                        icone: vm.privacidade ? "olho" : "olhoFechado" // qmllint disable unqualified
                        dica: vm.privacidade ? Idioma.t("Mostrar nomes") : Idioma.t("Ocultar nomes") // qmllint disable unqualified
                        Accessible.name: dica
                        onClicked: vm.privacidade = !vm.privacidade // qmllint disable unqualified
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "atividade-atualizar"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        enabled: !vm.carregando // qmllint disable unqualified
                        icone: "atualizar"
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar() // qmllint disable unqualified
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Text {
                        text: Idioma.t("Ecossistema agora")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(17)
                        font.weight: Font.Black
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Tag {
                        objectName: "atividade-ao-vivo"
                        texto: Idioma.t("Ao vivo")
                        tom: "success"
                        icone: "\u25CF"
                    }
                    Tag {
                        objectName: "atividade-atualizado"
                        visible: vm.temAtualizado // qmllint disable unqualified
                        texto: vm.atualizado // qmllint disable unqualified
                        icone: "sync"
                    }
                }
                Label {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: Idioma.t("Presença, consumo e tecnologias — atualizado automaticamente a cada 10 segundos.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                // The privacy bar: a tap anywhere flips the names.
                AbstractButton {
                    id: barra
                    objectName: "atividade-barra-privacidade"
                    width: parent.width
                    readonly property string aviso: Idioma.t("Privacidade ativa: nomes mascarados e nenhum conteúdo de conversa, arquivo ou identificador é exibido.")
                    readonly property string tag: vm.privacidade ? Idioma.t("Protegido") : Idioma.t("Nomes visíveis") // qmllint disable unqualified
                    implicitHeight: Math.max(avisoDaBarra.implicitHeight, tagDaBarra.implicitHeight) + 20
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: barra.aviso + " " + barra.tag
                    // A bare button takes no screen reader's press of itself.
                    Accessible.onPressAction: barra.clicked()
                    onClicked: vm.privacidade = !vm.privacidade // qmllint disable unqualified
                    background: Rectangle {
                        radius: Tema.raioDoCartao
                        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, barra.hovered ? 0.10 : 0.06)
                        border.color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.18)
                    }
                    Item {
                        anchors.fill: parent
                        Icone {
                            id: sinalDaBarra
                            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                            nome: "escudo"
                            cor: Tema.primaria
                            lado: 16
                        }
                        Label {
                            id: avisoDaBarra
                            anchors { left: sinalDaBarra.right; leftMargin: 8; right: tagDaBarra.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            wrapMode: Text.Wrap
                            text: barra.aviso
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                            Accessible.ignored: true
                        }
                        Tag {
                            id: tagDaBarra
                            objectName: "atividade-tag-privacidade"
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            texto: barra.tag
                            tom: vm.privacidade ? "success" : "warning" // qmllint disable unqualified
                            icone: vm.privacidade ? "escudo" : "olho" // qmllint disable unqualified
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: periodos.implicitHeight
                    Row {
                        id: periodos
                        spacing: 8
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Idioma.t("Período:")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.ignored: true
                        }
                        Repeater {
                            model: [7, 30, 90]
                            delegate: Botao {
                                required property int modelData
                                objectName: "atividade-periodo-" + modelData
                                checkable: true
                                checked: vm.dias === modelData // qmllint disable unqualified
                                highlighted: checked
                                text: modelData + " " + Idioma.t("dias")
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: Idioma.t("Período:") + " " + text
                                onClicked: { vm.dias = modelData; checked = Qt.binding(() => vm.dias === modelData) } // qmllint disable unqualified
                            }
                        }
                    }
                }
                BarraDeProgresso {
                    objectName: "atividade-carregando"
                    visible: vm.carregando // qmllint disable unqualified
                    width: parent.width
                    indeterminate: true
                }
                Column {
                    objectName: "atividade-erro"
                    visible: !vm.carregando && vm.erro !== "" // qmllint disable unqualified
                    width: parent.width
                    spacing: 4
                    AdminEmptyState {
                        width: parent.width
                        icone: "aviso"
                        titulo: vm.erro // qmllint disable unqualified
                    }
                    Botao {
                        objectName: "atividade-tentar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Idioma.t("Tentar novamente")
                        onClicked: vm.carregar() // qmllint disable unqualified
                    }
                }
                Column {
                    objectName: "atividade-conteudo"
                    visible: !vm.carregando && vm.erro === "" // qmllint disable unqualified
                    width: parent.width
                    spacing: 12
                    AdminMetricGrid {
                        objectName: "atividade-metricas"
                        width: parent.width
                        maximo: 3
                        prefixo: "atividade-metrica"
                        metricas: vm.metricas // qmllint disable unqualified
                    }
                    AdminSectionTitle {
                        width: parent.width
                        titulo: Idioma.t("Quem está online")
                        subtitulo: Idioma.t("Dados técnicos agregados; conteúdo privado não é coletado.")
                        textoDaTag: vm.resultado // qmllint disable unqualified
                    }
                    Rectangle {
                        width: parent.width
                        implicitHeight: 42
                        radius: Tema.raioDoCampo
                        color: Tema.superficie
                        border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
                        Icone {
                            id: lupa
                            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                            nome: "busca"
                            cor: Tema.sobreSuperficieVariante
                            lado: 16
                        }
                        CampoDeTexto {
                            id: campo
                            objectName: "atividade-busca"
                            anchors { left: lupa.right; right: limpar.visible ? limpar.left : parent.right; verticalCenter: parent.verticalCenter; leftMargin: 6; rightMargin: 8 }
                            placeholderText: Idioma.t("Buscar conta, plano, plataforma ou linguagem")
                            text: vm.busca // qmllint disable unqualified
                            onTextEdited: vm.busca = text // qmllint disable unqualified
                            background: null
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13.5)
                            Accessible.name: Idioma.t("Buscar conta, plano, plataforma ou linguagem")
                        }
                        BotaoDeFerramenta {
                            id: limpar
                            objectName: "atividade-limpar-busca"
                            visible: vm.busca !== "" // qmllint disable unqualified
                            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                            icone: "fechar"
                            ladoDoIcone: 14
                            dica: Idioma.t("Limpar busca")
                            Accessible.name: Idioma.t("Limpar busca")
                            onClicked: { vm.busca = ""; campo.forceActiveFocus() } // qmllint disable unqualified
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        FiltroMenu {
                            chave: "plano"
                            icone: "estrela"
                            rotulo: Idioma.t("Plano")
                            todos: Idioma.t("Todos os planos")
                            valor: vm.plano // qmllint disable unqualified
                            opcoes: vm.opcoesPlano // qmllint disable unqualified
                            onEscolheu: (v) => vm.plano = v // qmllint disable unqualified
                        }
                        FiltroMenu {
                            chave: "plataforma"
                            icone: "aparelhos"
                            rotulo: Idioma.t("Plataforma")
                            todos: Idioma.t("Todas as plataformas")
                            valor: vm.plataforma // qmllint disable unqualified
                            opcoes: vm.opcoesPlataforma // qmllint disable unqualified
                            onEscolheu: (v) => vm.plataforma = v // qmllint disable unqualified
                        }
                        FiltroMenu {
                            chave: "linguagem"
                            icone: "codigo"
                            rotulo: Idioma.t("Linguagem")
                            todos: Idioma.t("Todas as linguagens")
                            valor: vm.linguagem // qmllint disable unqualified
                            opcoes: vm.opcoesLinguagem // qmllint disable unqualified
                            onEscolheu: (v) => vm.linguagem = v // qmllint disable unqualified
                        }
                        Item {
                            implicitWidth: ordem.implicitWidth
                            implicitHeight: ordem.implicitHeight
                            FiltroBotao {
                                id: ordem
                                objectName: "filtro-ordem"
                                icone: "sync"
                                ativo: true
                                text: Idioma.t("Ordenar") + ": " + vm.rotuloDaOrdem // qmllint disable unqualified
                                dica: Idioma.t("Ordenar por")
                                onClicked: {
                                    const m = menuDaOrdem.popup() as MenuNoPonteiro
                                    const itens = []
                                    for (const o of vm.ordens) itens.push({ rotulo: o.rotulo, valor: "" + o.valor, marcado: vm.ordem === o.valor }) // qmllint disable unqualified
                                    m.itens = itens
                                    m.abrirEm(ordem, 0, ordem.height + 4)
                                }
                            }
                            SobDemanda {
                                id: menuDaOrdem
                                visible: false
                                sourceComponent: Component {
                                    MenuNoPonteiro {
                                        objectName: "menu-filtro-ordem"
                                        titulo: Idioma.t("Ordenar por")
                                        onEscolhido: (v) => vm.ordem = parseInt(v) // qmllint disable unqualified
                                    }
                                }
                            }
                        }
                        Botao {
                            objectName: "atividade-limpar-filtros"
                            visible: vm.temFiltros // qmllint disable unqualified
                            text: Idioma.t("Limpar filtros")
                            Accessible.name: Idioma.t("Limpar filtros")
                            onClicked: vm.limparFiltros() // qmllint disable unqualified
                        }
                    }
                    AdminEmptyState {
                        objectName: "atividade-sem-contas"
                        visible: vm.nVisiveis === 0 // qmllint disable unqualified
                        width: parent.width
                        icone: "busca"
                        titulo: vm.nContas > 0 ? Idioma.t("Nenhuma pessoa corresponde aos filtros.") : Idioma.t("Ninguém online agora") // qmllint disable unqualified
                    }
                    // The column heads over the wide list.
                    Row {
                        objectName: "atividade-cabecalho-contas"
                        visible: pagina.larga && vm.nVisiveis > 0 // qmllint disable unqualified
                        x: 12 + 36
                        width: parent.width - 24 - 36
                        Repeater {
                            model: [["Conta", 3], ["Plano", 2], ["Tempo online", 2], ["Aparelhos", 1], ["Tokens hoje", 2], ["Tokens no período", 2]]
                            delegate: Text {
                                required property var modelData
                                width: parent.width * modelData[1] / 12
                                text: Idioma.t(modelData[0])
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(11)
                                font.weight: Font.Bold
                                Accessible.role: Accessible.ColumnHeader
                                Accessible.name: text
                            }
                        }
                    }
                }
            }
        }

        delegate: CartaoDaAtividade {
            required property var conta
            required property bool aberto
            required property int index
            x: lista.margem // qmllint disable unqualified
            width: lista.larguraDoMiolo // qmllint disable unqualified
            dados: conta
            lugar: index
            estaAberto: aberto
            larga: pagina.larga // qmllint disable unqualified
            mascarado: vm.privacidade // qmllint disable unqualified
            onAlternar: vm.alternarCartao(index) // qmllint disable unqualified
        }

        footer: Column {
            x: lista.margem // qmllint disable unqualified
            width: lista.larguraDoMiolo // qmllint disable unqualified
            visible: !vm.carregando && vm.erro === "" // qmllint disable unqualified
            topPadding: 16
            spacing: 12
            AdminSectionTitle {
                width: parent.width
                titulo: Idioma.t("Modelos mais usados") + " — " + vm.dias + " " + Idioma.t("dias") // qmllint disable unqualified
                subtitulo: Idioma.t("Ranking por volume de tokens no período.")
            }
            RankingDaAtividade {
                objectName: "ranking-modelos"
                width: parent.width
                linhas: vm.modelos // qmllint disable unqualified
                total: vm.nModelos // qmllint disable unqualified
                comMarca: true
            }
            AdminSectionTitle {
                width: parent.width
                titulo: Idioma.t("Linguagens nos projetos ativos")
                subtitulo: Idioma.t("Somente nome da linguagem e contagem agregada; nenhum arquivo ou conteúdo é enviado.")
            }
            RankingDaAtividade {
                objectName: "ranking-linguagens"
                width: parent.width
                linhas: vm.linguagens // qmllint disable unqualified
                total: vm.nLinguagens // qmllint disable unqualified
            }
        }
    }
}
