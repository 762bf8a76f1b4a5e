import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe
import Vexora.Mensagem

// One team room: its top bar, the messages with their ticks, the prompt
// queue of a shared AI room and the composer. A room shown beside the list
// (`embutida`) closes through `fechado`; a page of its own leaves the layout.
Rectangle {
    id: sala
    objectName: "SalaPage"
    property string idDaSala: ""
    property string idDaEquipe: ""
    property bool embutida: false
    signal fechado()
    color: Tema.fundo
    readonly property var estado: tela.estado // qmllint disable
    readonly property bool _pronta: estado !== null
    readonly property bool _temRegistro: _pronta && estado.carregou

    SalaNaTela {
        id: tela
        idDaSala: sala.idDaSala
        idDaEquipe: sala.idDaEquipe
        embutida: sala.embutida
    }
    Connections {
        target: sala.estado
        function onAviso(texto) { barra.mostrar(texto) }
        function onFecharPedido() {
            if (sala.embutida) sala.fechado()
            else tela.fecharPagina()
        }
        function onRespondendo() { compositor.forceActiveFocus() }
        function onUsoCarregado(linhas) {
            const f = folhaDoUso.popup()
            f.linhas = linhas
            f.carregando = false
        }
        function onAvisoDoPc(titulo, texto) {
            dialogoDoPc.titulo = titulo
            dialogoDoPc.texto = texto
            dialogoDoPc.open()
        }
    }
    // Read marks go only while the room is on screen.
    Binding { target: sala.estado; property: "mostrada"; value: sala.visible; when: sala._pronta }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component BotaoIcone: BotaoDeFerramenta {
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(16)
        ToolTip.visible: hovered && dica !== ""
        ToolTip.text: dica
        Accessible.name: dica
        Accessible.role: Accessible.Button
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // The top bar.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 60
            color: Tema.barraDoApp
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                // A page of its own leaves room for the layout's close button.
                anchors.rightMargin: sala.embutida ? 12 : 56
                spacing: 10
                BotaoIcone {
                    objectName: "equipe-sala-voltar"
                    visible: !sala.embutida
                    text: "\u2190"
                    dica: Idioma.t("Voltar")
                    onClicked: sala.estado ? sala.estado.fechar() : tela.fecharPagina()
                }
                FotoDaPessoa {
                    tamanho: 36
                    nome: sala._temRegistro ? sala.estado.titulo : ""
                    caminho: sala._temRegistro ? (sala.estado.registro.foto || "") : ""
                    semente: sala.idDaSala
                    icone: !sala._temRegistro ? "equipe" : sala.estado.tipo === "canal" ? "#"
                           : sala.estado.tipo === "ia" ? "brilho" : sala.estado.tipo === "direta" ? "" : "equipe"
                }
                // The title block opens the conversation's data.
                AbstractButton {
                    id: perfil
                    objectName: "equipe-sala-perfil"
                    Layout.fillWidth: true
                    enabled: sala._temRegistro
                    focusPolicy: Qt.StrongFocus
                    padding: 2
                    Accessible.role: Accessible.Button
                    Accessible.name: !sala._temRegistro ? "" : sala.estado.titulo + (sala.estado.subtitulo !== "" ? ", " + sala.estado.subtitulo : "")
                    Accessible.description: sala._temRegistro && sala.estado.tipo === "direta" ? Idioma.t("Dados do contato") : Idioma.t("Dados da conversa")
                    Accessible.onPressAction: clicked()
                    onClicked: sala.abrirPerfil()
                    background: Rectangle { radius: 8; color: perfil.hovered ? Tema.pairar : "transparent" }
                    contentItem: ColumnLayout {
                    spacing: 0
                    Texto {
                        objectName: "equipe-sala-titulo"
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        text: sala._temRegistro ? sala.estado.titulo : ""
                        tamanho: 15
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                        Accessible.role: Accessible.Heading
                    }
                    Texto {
                        objectName: "equipe-sala-subtitulo"
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: sala._temRegistro ? sala.estado.subtitulo : ""
                        tamanho: 12
                        fraco: !text.includes(Idioma.t("digitando…"))
                        color: fraco ? Tema.sobreSuperficieVariante : Tema.primaria
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    }
                }
                Rectangle {
                    objectName: "pastilha-tipo-" + (sala._temRegistro && sala.estado.tipo === "grupo" ? "grupo" : "equipe")
                    visible: sala._temRegistro
                    radius: height / 2
                    implicitHeight: 22
                    implicitWidth: rotulo.implicitWidth + 16
                    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.14)
                    readonly property bool _grupo: sala._temRegistro && sala.estado.tipo === "grupo"
                    ToolTip.visible: pastilha.hovered
                    ToolTip.text: _grupo ? Idioma.t("Conversa com outras pessoas: todos veem e a IA responde para todos.")
                                         : Idioma.t("Conversa da sua equipe: todos da equipe veem e a IA responde na fila.")
                    HoverHandler { id: pastilha }
                    Label {
                        id: rotulo
                        anchors.centerIn: parent
                                text: parent._grupo ? Idioma.t("Grupo") : Idioma.t("Equipe")
                        color: Tema.primaria
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                // The AI room's other people; a tap opens the people of the conversation.
                AbstractButton {
                    id: fotinhas
                    objectName: "equipe-sala-fotinhas"
                    readonly property var _outros: sala._temRegistro && sala.estado.ehIa ? sala.estado.outrasPessoas : []
                    visible: _outros.length > 0 && !sala.estado.semAcesso
                    implicitWidth: pilhaDaSala.width
                    implicitHeight: pilhaDaSala.height
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: Idioma.t("Pessoas da conversa")
                    Accessible.onPressAction: clicked()
                    onClicked: menuDaConversa.executar("pessoas", sala.estado.registro)
                    PilhaDeFotos {
                        id: pilhaDaSala
                        pessoas: fotinhas._outros
                        tamanho: sala._estreita ? 20 : 24
                        maximo: sala._estreita ? 2 : 3
                    }
                }
                BotaoIcone {
                    objectName: "equipe-sala-uso"
                    visible: sala._temRegistro && sala.estado.ehIa && !sala._estreita
                    icone: "uso"
                    dica: Idioma.t("Uso por pessoa")
                    onClicked: sala.mostrarUso()
                }
                BotaoIcone {
                    id: botaoModelo
                    objectName: "equipe-sala-menu"
                    visible: sala._temRegistro && sala.estado.podeConfigurar && !sala.estado.semAcesso
                    icone: "ajustes"
                    dica: Idioma.t("Modelo e onde roda")
                    onClicked: sala.abrirMenuDoModelo()
                }
                BotaoIcone {
                    id: botaoMais
                    objectName: "equipe-sala-acoes"
                    visible: sala._temRegistro && !sala.estado.semAcesso
                    icone: "mais"
                    dica: Idioma.t("Mais opções")
                    onClicked: sala.abrirMenu()
                }
            }
        }

        // The body: the column and, from 860 px of it, the conversation panel beside.
        RowLayout {
            id: corpo
            objectName: "equipe-sala-corpo"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            // Lost access: the whole body says so.
            ColumnLayout {
                objectName: "equipe-sala-sem-acesso-vista"
                visible: sala._pronta && sala.estado.semAcesso
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 12
                Item { Layout.fillHeight: true }
                Icone { Layout.alignment: Qt.AlignHCenter; nome: "cadeado"; lado: 36; cor: Tema.sobreSuperficieVariante }
                Texto {
                    objectName: "equipe-sala-sem-acesso"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Você não está mais nesta conversa.")
                    tamanho: 16
                    font.weight: Font.Bold
                }
                Texto {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Ela foi excluída, saiu da equipe ou você foi tirado dela.")
                    fraco: true
                }
                Botao {
                    objectName: "equipe-sala-fechar"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: Idioma.t("Fechar")
                    onClicked: sala.estado.fechar()
                }
                Item { Layout.fillHeight: true }
            }

            // The column.
            ColumnLayout {
                visible: !(sala._pronta && sala.estado.semAcesso)
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                Texto {
                    objectName: "equipe-sala-erro"
                    visible: sala._pronta && !sala.estado.carregou && sala.estado.erroDoLaco !== ""
                    Layout.fillWidth: true
                    Layout.margins: 12
                    horizontalAlignment: Text.AlignHCenter
                    text: sala._pronta ? sala.estado.erroDoLaco : ""
                    color: Tema.erro
                }
                Rectangle {
                    objectName: "equipe-fila-pausada"
                    visible: sala._temRegistro && sala.estado.pausada !== ""
                    Layout.fillWidth: true
                    implicitHeight: linhaPausada.implicitHeight + 16
                    color: Qt.rgba(Tema.aviso.r, Tema.aviso.g, Tema.aviso.b, 0.16)
                    RowLayout {
                        id: linhaPausada
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        Texto {
                            id: textoPausada
                            Layout.fillWidth: true
                            text: sala._temRegistro ? sala.estado.pausada : ""
                        }
                        Botao {
                            objectName: "equipe-usar-nuvem"
                            visible: sala._temRegistro && sala.estado.podeConfigurar
                            flat: true
                            text: Idioma.t("Usar a nuvem")
                            onClicked: sala.estado.configurar({ onde: "nuvem", retomar: true })
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    IndicadorDeEspera {
                        anchors.centerIn: parent
                        visible: !sala._temRegistro
                        running: visible
                        Accessible.name: Idioma.t("Carregando")
                    }
                    ListView {
                        id: lista
                        objectName: "equipe-sala-mensagens"
                        anchors.fill: parent
                        visible: sala._temRegistro
                        clip: true
                        spacing: 4
                        model: sala._pronta ? sala.estado.mensagens : null
                        reuseItems: true
                        // Opens at the newest and stays there while it is in view.
                        property bool _noFim: true
                        onMovementEnded: _noFim = atYEnd
                        onCountChanged: if (_noFim) Qt.callLater(positionViewAtEnd) // qmllint disable type
                        onVisibleChanged: if (visible) Qt.callLater(positionViewAtEnd) // qmllint disable type
                        activeFocusOnTab: true
                        Keys.onUpPressed: flick(0, 800)
                        Keys.onDownPressed: flick(0, -800)
                        // The menu key opens the sheet of the lowest message in view.
                        Keys.onMenuPressed: {
                            const i = indexAt(width / 2, contentY + height - 8)
                            const b = i >= 0 ? itemAtIndex(i) : null
                            if (b) b.abrirAcoes(width / 2, b.height / 2)
                        }
                        ScrollBar.vertical: BarraDeRolagem {}
                        delegate: Balao {
                            width: lista.width
                        }
                    }
                }
                // The prompt queue of a shared AI room.
                Rectangle {
                    objectName: "equipe-fila"
                    visible: sala._temRegistro && sala.estado.fila.length > 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(170, colunaFila.implicitHeight + 12)
                    color: Tema.superficieAlta
                    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                    Flickable {
                        anchors.fill: parent
                        anchors.margins: 6
                        contentHeight: colunaFila.implicitHeight
                        clip: true
                        Column {
                            id: colunaFila
                            width: parent.width
                            spacing: 2
                            Texto {
                                objectName: "equipe-fila-titulo"
                                text: Idioma.t("Fila de pedidos") + " · " + Idioma.t("a IA responde um de cada vez")
                                color: Tema.primaria
                                tamanho: 12
                                font.weight: Font.DemiBold
                            }
                            Repeater {
                                model: sala._temRegistro ? sala.estado.fila : []
                                delegate: RowLayout {
                                    required property var modelData
                                    objectName: "equipe-fila-" + modelData.id
                                    width: colunaFila.width
                                    spacing: 8
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: modelData.titulo + ", " + Idioma.t(modelData.subtitulo)
                                    IndicadorDeEspera {
                                        visible: modelData.rodando
                                        running: visible
                                        implicitWidth: 18
                                        implicitHeight: 18
                                    }
                                    Rectangle {
                                        visible: !modelData.rodando
                                        width: 18; height: 18; radius: 9
                                        color: Tema.contornoVariante
                                        Label { anchors.centerIn: parent; text: modelData.posicao; font.pixelSize: Tema.tamanho(10); color: Tema.sobreSuperficie }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Texto { Layout.fillWidth: true; text: modelData.titulo; elide: Text.ElideRight; wrapMode: Text.NoWrap }
                                        Texto { text: Idioma.t(modelData.subtitulo); fraco: true; tamanho: 11 }
                                    }
                                    Botao {
                                        objectName: "equipe-cancelar-" + modelData.id
                                        visible: modelData.podeCancelar
                                        flat: true
                                        text: Idioma.t("Cancelar")
                                        onClicked: sala.estado.cancelarNaFila(modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }
                // The attachment chips.
                Flow {
                    objectName: "equipe-anexos"
                    visible: sala._pronta && sala.estado.anexosPendentes.length > 0
                    Layout.fillWidth: true
                    Layout.margins: 8
                    spacing: 6
                    Repeater {
                        model: sala._pronta ? sala.estado.anexosPendentes : []
                        delegate: Rectangle {
                            required property string modelData
                            required property int index
                            radius: 12
                            height: 26
                            width: linhaChip.implicitWidth + 16
                            color: Tema.superficieAlta
                            border.color: Tema.contornoVariante
                            Row {
                                id: linhaChip
                                anchors.centerIn: parent
                                spacing: 4
                                Label { text: modelData; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); anchors.verticalCenter: parent.verticalCenter; Accessible.role: Accessible.StaticText; Accessible.name: text }
                                BotaoDeFerramenta {
                                    text: "\u00D7"
                                    implicitHeight: 22
                                    implicitWidth: 22
                                    Accessible.name: Idioma.t("Tirar anexo")
                                    onClicked: sala.estado.tirarAnexo(index)
                                }
                            }
                        }
                    }
                }
                // The answered message, above the composer.
                Rectangle {
                    objectName: "equipe-respondendo"
                    visible: sala._pronta && sala.estado.respondendoA !== ""
                    Layout.fillWidth: true
                    implicitHeight: linhaDaResposta.implicitHeight + 12
                    color: Tema.superficieAlta
                    RowLayout {
                        id: linhaDaResposta
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 6 }
                        Rectangle { width: 3; Layout.fillHeight: true; color: Tema.primaria }
                        Texto {
                            Layout.fillWidth: true
                            text: Idioma.t("Respondendo") + ": " + (sala._pronta ? sala.estado.respondendoA : "")
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            fraco: true
                        }
                        BotaoIcone {
                            objectName: "equipe-respondendo-limpar"
                            text: "\u00D7"
                            dica: Idioma.t("Não responder")
                            onClicked: sala.estado.limparResposta()
                        }
                    }
                }
                // The composer.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: linhaDoCompositor.implicitHeight + 16
                    color: Tema.barraDoApp
                    RowLayout {
                        id: linhaDoCompositor
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                        spacing: 6
                        BotaoIcone {
                            objectName: "equipe-anexar"
                            icone: "clipe"
                            dica: Idioma.t("Anexar")
                            onClicked: sala.estado.anexar()
                        }
                        BotaoIcone {
                            objectName: "equipe-mencionar"
                            text: "@"
                            dica: Idioma.t("Mencionar")
                            onClicked: mencoes.open()
                        }
                        AreaDeRolagem {
                            Layout.fillWidth: true
                            Layout.maximumHeight: 6 * 20 + 16
                            AreaDeTexto {
                                id: compositor
                                objectName: "equipe-compositor"
                                placeholderText: sala._temRegistro && sala.estado.ehIa ? Idioma.t("Pedido para a IA (entra na fila)")
                                                                                    : Idioma.t("Mensagem (@ para mencionar)")
                                wrapMode: TextEdit.Wrap
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(14)
                                color: Tema.sobreSuperficie
                                Accessible.name: placeholderText
                                text: sala._pronta ? sala.estado.texto : ""
                                onTextChanged: if (sala._pronta && text !== sala.estado.texto) sala.estado.texto = text
                                Keys.onReturnPressed: (e) => {
                                    if (e.modifiers === Qt.NoModifier) sala.estado.enviar()
                                    else e.accepted = false
                                }
                                Keys.onEnterPressed: (e) => {
                                    if (e.modifiers === Qt.KeypadModifier || e.modifiers === Qt.NoModifier) sala.estado.enviar()
                                    else e.accepted = false
                                }
                            }
                        }
                        Botao {
                            objectName: "equipe-enviar"
                            highlighted: true
                            text: "\u2191"
                            Accessible.name: Idioma.t("Enviar")
                            ToolTip.visible: hovered
                            ToolTip.text: Idioma.t("Enviar")
                            onClicked: sala.estado.enviar()
                        }
                    }
                }
            }
            Rectangle {
                visible: painelAoLado.visible
                Layout.fillHeight: true
                implicitWidth: 1
                color: Tema.contornoVariante
            }
            Loader {
                id: painelAoLado
                active: sala._painelAoLado
                visible: active
                Layout.fillHeight: true
                Layout.preferredWidth: Math.max(320, Math.min(400, corpo.width * 0.34))
                sourceComponent: PainelDaConversa {
                    objectName: "painel-" + doPainel.id
                    comFechar: true
                    sala: doPainel.registro
                    estadoDaSala: doPainel.estado
                    perguntas: perguntasDaSala
                    onFechar: doPainel.fechar()
                    onAcao: (nome) => menuDaConversa.executar(nome, doPainel.registro)
                    onAviso: (texto) => barra.mostrar(texto)
                    onMudou: doPainel.estado.recarregar()
                }
            }
        }
    }

    // One message.
    component Balao: Item {
        id: balao
        required property int index
        required property string id
        required property string texto
        required property string tipo
        required property string autorNome
        required property string autorId
        required property string hora
        required property bool minha
        required property int tique
        required property string estado
        required property bool local
        required property bool apagada
        required property var anexos
        required property var reacoes
        required property bool primeiraDoBloco
        required property var vistoPor
        readonly property bool _ia: tipo === "ia"
        // A bubble waiting in the list's pool is only culled, not hidden: a
        // screen reader would read it beside the row it now stands for.
        property bool _noPoco: false
        ListView.onPooled: _noPoco = true
        ListView.onReused: _noPoco = false
        visible: !_noPoco
        implicitHeight: caixa.height + (primeiraDoBloco ? 8 : 0) + (visto.visible ? visto.height + 3 : 0)
        height: implicitHeight
        Rectangle {
            id: caixa
            objectName: "equipe-balao-" + balao.id
            anchors.right: balao.minha ? parent.right : undefined
            anchors.left: balao.minha ? undefined : parent.left
            anchors.bottom: parent.bottom
            anchors.bottomMargin: visto.visible ? visto.height + 3 : 0
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            width: Math.min(parent.width * 0.78, Math.max(120, conteudo.implicitWidth + 20))
            height: conteudo.implicitHeight + 14
            radius: 12
            color: balao.minha ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16) : Tema.superficieAlta
            Accessible.role: Accessible.ListItem
            Accessible.name: balao.autorNome + ": " + (balao.apagada ? Idioma.t("Mensagem apagada") : balao.texto) + ", " + balao.hora
            Accessible.onPressAction: balao.abrirAcoes(caixa.width / 2, caixa.height / 2)
            // The message's actions: a right click, or a long press. Above
            // the content, whose text takes the presses it is given.
            Item {
                anchors.fill: parent
                z: 10
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    // Taken from the text below, which would keep the press.
                    gesturePolicy: TapHandler.WithinBounds
                    grabPermissions: PointerHandler.CanTakeOverFromAnything
                    onTapped: (ponto) => balao.abrirAcoes(ponto.position.x, ponto.position.y)
                }
                TapHandler {
                    onLongPressed: balao.abrirAcoes(point.position.x, point.position.y)
                }
            }
            Column {
                id: conteudo
                x: 10
                y: 7
                width: caixa.width - 20
                spacing: 3
                Texto {
                    visible: balao.primeiraDoBloco && !balao.minha
                    text: balao._ia ? Idioma.t("IA da equipe") + " · " + Idioma.t("para você") : balao.autorNome
                    color: Tema.primaria
                    tamanho: 12
                    font.weight: Font.DemiBold
                }
                Texto {
                    visible: balao._ia && balao.estado === "escrevendo"
                    text: Idioma.t("pensando…")
                    fraco: true
                    font.italic: true
                }
                Texto {
                    visible: !balao._ia || balao.apagada
                    width: Math.min(implicitWidth, conteudo.width)
                    text: balao.apagada ? Idioma.t("Mensagem apagada") : balao.texto
                    font.italic: balao.apagada
                }
                BlocosMarkdown {
                    visible: balao._ia && !balao.apagada && balao.texto !== ""
                    width: conteudo.width
                    compacta: true
                    blocos: visible ? tela.blocosDe(balao.id, balao.texto, Tema.escuro) : null
                }
                Repeater {
                    model: balao.anexos
                    // Capped by the list, not the bubble, whose width follows them.
                    delegate: Anexo {
                        required property var modelData
                        anexo: modelData
                        width: Math.max(0, Math.min(implicitWidth, balao.width * 0.78 - 20))
                    }
                }
                Flow {
                    visible: balao.reacoes.length > 0
                    width: conteudo.width
                    spacing: 4
                    Repeater {
                        model: balao.reacoes
                        delegate: Botao {
                            required property var modelData
                            flat: true
                            objectName: "equipe-reacao-" + modelData.emoji
                            text: modelData.emoji + " " + modelData.quantos
                            Accessible.name: acoesDaConversa.nomeDaReacao(modelData.emoji) + ", " + modelData.quantos
                            onClicked: sala.estado.reagir(balao.id, modelData.emoji)
                        }
                    }
                }
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    Texto { text: balao.hora; tamanho: 10; fraco: true; wrapMode: Text.NoWrap }
                    Tique {
                        visible: balao.minha
                        estado: balao.tique
                        tamanho: 15
                        podeTocar: balao.local && balao.estado === "falhou"
                        onTocado: sala.estado.reenviar(balao.cidDoLocal)
                    }
                }
            }
        }
        // Those who have seen the person's latest message, under its bubble.
        Item {
            id: visto
            objectName: "equipe-visto"
            visible: balao.vistoPor.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.top: caixa.bottom
            anchors.topMargin: 3
            width: pilhaDoVisto.width
            height: pilhaDoVisto.height
            readonly property string dica: Idioma.t("Lida por") + " " + balao.vistoPor.map(function(p) {
                return String(p.nome ?? "").split(" ")[0]
            }).join(", ")
            ToolTip.visible: sobreOVisto.hovered
            ToolTip.text: dica
            Accessible.role: Accessible.StaticText
            Accessible.name: dica
            HoverHandler { id: sobreOVisto }
            PilhaDeFotos {
                id: pilhaDoVisto
                pessoas: balao.vistoPor
                tamanho: 16
                maximo: 5
            }
        }
        readonly property string cidDoLocal: local && id.startsWith("local-") ? id.substring(6) : ""
        // A message still being sent has no actions.
        function abrirAcoes(px, py) {
            if (local || !sala._pronta) return
            sala.abrirAcoesDaMensagem(caixa, px, py, id, texto)
        }
    }

    // One attachment of a message: a picture fetched with the key when it is
    // one and the key is known, else a chip with its name and size.
    component Anexo: Item {
        id: doAnexo
        property var anexo: ({})
        readonly property string _tipo: String(anexo.tipo ?? "")
        readonly property string _nome: String(anexo.nome ?? "")
        // A picture once the key is known; a copy not yet stored has no id
        // to fetch, and shows its name as a picture that failed does.
        readonly property bool _foto: _tipo.startsWith("image/") && FotosDaEquipe.versao >= 0 && FotosDaEquipe.temChave()
        readonly property string _endereco: _foto ? FotosDaEquipe.imagemDoAnexo(sala.idDaSala, String(anexo.id ?? "")) : ""
        // Set once the picture fails: its size would otherwise follow its status.
        property bool _falhou: false
        on_EnderecoChanged: _falhou = false
        readonly property bool _comoFoto: _endereco !== "" && !_falhou
        objectName: "equipe-anexo-" + String(anexo.id ?? "")
        implicitWidth: _comoFoto ? 280 : chip.implicitWidth + 22
        implicitHeight: _comoFoto ? 200 : linhaDoChip.implicitHeight
        height: implicitHeight
        Accessible.role: _comoFoto ? Accessible.Graphic : Accessible.StaticText
        Accessible.name: _comoFoto ? _nome : chip.text
        Image {
            id: imagem
            objectName: "equipe-anexo-imagem"
            visible: doAnexo._comoFoto
            width: parent.width
            height: 200
            source: doAnexo._endereco
            sourceSize.width: Math.max(2, Math.round(width * 2))
            sourceSize.height: 400
            // Drawn with its corners rounded at this size.
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            onStatusChanged: if (status === Image.Error) doAnexo._falhou = true
            Accessible.ignored: true
        }
        Rectangle {
            anchors.fill: imagem
            visible: doAnexo._comoFoto && imagem.status !== Image.Ready
            radius: 10
            color: Tema.superficie
        }
        Row {
            id: linhaDoChip
            visible: !doAnexo._comoFoto
            spacing: 6
            Icone { nome: "arquivo"; lado: 16; cor: Tema.sobreSuperficieVariante; anchors.verticalCenter: parent.verticalCenter }
            Texto {
                id: chip
                objectName: "equipe-anexo-chip"
                width: Math.max(0, Math.min(implicitWidth, doAnexo.width - 22))
                // A picture that could not be read shows its name alone.
                text: doAnexo._foto ? doAnexo._nome
                                    : doAnexo._nome + " · " + Math.floor(Math.max(0, Number(doAnexo.anexo.tamanho ?? 0) || 0) / 1024) + " KB"
                fraco: true
                wrapMode: Text.NoWrap
                elide: Text.ElideMiddle
                Accessible.ignored: true
            }
        }
    }

    // The mention sheet.
    Popup {
        id: mencoes
        objectName: "equipe-mencoes"
        NomeDoPopup { popup: mencoes; nome: Idioma.t("Mencionar") }
        parent: Overlay.overlay
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: Math.min(420, sala.width - 32)
        x: (parent ? parent.width - width : 0) / 2
        y: parent ? parent.height - height - 16 : 0
        padding: 8
        // Closed by Escape, the keyboard goes back to the control it came from.
        property Item _focoAnterior: null
        onAboutToShow: _focoAnterior = sala.Window.window ? sala.Window.window.activeFocusItem : null
        onOpened: listaDeMencoes.forceActiveFocus()
        onClosed: { if (_focoAnterior && !compositor.activeFocus) _focoAnterior.forceActiveFocus(); _focoAnterior = null }
        background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo; border.color: Tema.contornoVariante }
        contentItem: ListView { // qmllint disable deferred-property-id
            id: listaDeMencoes
            implicitHeight: Math.min(contentHeight, 360)
            clip: true
            model: sala._pronta ? sala.estado.candidatosAMencao : []
            keyNavigationEnabled: true
            delegate: LinhaVexora {
                required property var modelData
                objectName: "equipe-mencao-" + modelData.user_id
                width: ListView.view.width
                text: modelData.nome
                Accessible.name: modelData.nome
                Accessible.onPressAction: clicked()
                onClicked: {
                    sala.estado.mencionar(modelData.user_id)
                    mencoes.close()
                    compositor.forceActiveFocus()
                    compositor.cursorPosition = compositor.length
                }
                Keys.onReturnPressed: clicked()
            }
        }
    }

    DialogoVexora {
        id: dialogoDoPc
        property string titulo: ""
        property string texto: ""
        objectName: "equipe-dialogo-pc"
        title: titulo
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, sala.width - 32)
        focoInicial: botaoEntendi
        closePolicy: Popup.CloseOnEscape
        contentItem: Texto { text: dialogoDoPc.texto }
        footer: DialogButtonBox {
            Botao { id: botaoEntendi; text: Idioma.t("Entendi"); highlighted: true; onClicked: dialogoDoPc.close() }
        }
    }

    // ---- the message sheet, the room menu and their questions ----
    readonly property bool _estreita: Window.window ? Window.window.width < 600 : false
    // The side panel: opened by the title, shown only while the body is 860 px wide.
    property bool _painelAberto: false
    readonly property bool _painelAoLado: _painelAberto && _temRegistro && !estado.semAcesso && corpo.width >= 860
    // What the panel reads: its own `sala` hides the page's id.
    QtObject {
        id: doPainel
        readonly property string id: sala.idDaSala
        readonly property var registro: sala._pronta ? sala.estado.registro : ({})
        readonly property var estado: sala.estado // qmllint disable
        function fechar() { sala._painelAberto = false }
    }
    // The title: the panel beside the room from 860 px of its body, the sheet below.
    function abrirPerfil() {
        if (!_temRegistro) return
        if (corpo.width >= 860) {
            _painelAberto = !_painelAberto
            return
        }
        const f = folhaDoPainel.popup()
        f.sala = estado.registro
        f.estadoDaSala = estado
        f.perguntas = perguntasDaSala
        f.open()
    }
    property string _mensagemDaFolha: ""
    property string _textoDaFolha: ""
    function abrirAcoesDaMensagem(origem, px, py, id, texto) {
        const linhas = estado.linhasDaFolha(id)
        if (linhas.length === 0) return
        _mensagemDaFolha = id
        _textoDaFolha = texto
        const f = folhaDaMensagem.popup()
        f.largo = false
        f.reacoes = acoesDaConversa.reacoesDaFolha()
        f.secoes = [{ titulo: "", itens: linhas }]
        f.abrirEm(origem, px, py)
    }
    function agirNaMensagem(valor) {
        const id = _mensagemDaFolha
        if (valor === "info") {
            const f = folhaLidoPor.popup()
            f.texto = _textoDaFolha
            f.pessoas = estado.linhasDaFolha(id).length > 0 ? estado.lidoPor(id) : []
            f.open()
        } else if (valor === "denunciar") {
            const motivos = estado.motivosDaDenuncia().map(function(m, i) { return { rotulo: m, valor: m, chave: "equipe-motivo-" + i } })
            perguntasDaSala.escolher(Idioma.t("Por que você está denunciando?"), "", motivos, function(m) {
                if (m !== null) sala.estado.agirNaMensagem(id, "denunciar", m)
            })
        } else if (valor === "apagar") {
            perguntasDaSala.confirmar(Idioma.t("Apagar mensagem?"),
                                Idioma.t("A mensagem some para todas as pessoas da conversa. Não dá para desfazer."),
                                Idioma.t("Apagar"), true, function(sim) {
                if (sim) sala.estado.agirNaMensagem(id, "apagar")
            })
        } else {
            estado.agirNaMensagem(id, valor)
        }
    }
    function abrirMenu() {
        const extras = estado.ehIa && _estreita ? [{ rotulo: Idioma.t("Uso por pessoa"), icone: "uso", valor: "uso", chave: "conversa-menu-uso" }] : []
        menuDaConversa.abrir(botaoMais, 0, botaoMais.height, estado.registro, extras)
    }
    function mostrarUso() {
        const f = folhaDoUso.popup()
        f.linhas = []
        f.carregando = true
        f.open()
        estado.carregarUso()
    }
    function trocarModelo() {
        const opcoes = estado.modelosDaCasa().map(function(m) { return { rotulo: m, valor: m, chave: "equipe-modelo-" + m } })
        perguntasDaSala.escolher(Idioma.t("Modelo desta conversa"), Idioma.t("O modelo é da conversa: todos os pedidos da fila rodam nele."),
                           opcoes, function(m) { if (m !== null) sala.estado.trocarModelo(m) },
                           Idioma.t("Outro modelo"), estado.registro.modelo || "")
    }
    function abrirMenuDoModelo() {
        const r = estado.registro
        const itens = [{ rotulo: Idioma.t("Trocar o modelo"), icone: "maquina", valor: "modelo", chave: "equipe-sala-menu-modelo" }]
        if (r.onde === "pc")
            itens.push({ rotulo: Idioma.t("Rodar na nuvem do Vexora"), icone: "nuvem", valor: "nuvem", chave: "equipe-sala-menu-nuvem" })
        else if (r.sou_host === true)
            itens.push({ rotulo: r.pc_disponivel === true ? Idioma.t("Rodar no meu PC (IA local)") : Idioma.t("Rodar no meu PC (ligue a IA local deste computador)"),
                         icone: "computador", valor: "pc", chave: "equipe-sala-menu-pc", desligado: r.pc_disponivel !== true })
        itens.push({ rotulo: Idioma.t("Usar a nuvem quando meu PC não estiver disponível"), icone: "", valor: "reserva",
                     chave: "equipe-sala-menu-reserva", marcado: r.reserva_nuvem === true })
        const m = menuDoModelo.popup()
        m.largo = Tela.ehLargo(Window.window ? Window.window.width : 0)
        m.secoes = [{ titulo: "", itens: itens }]
        m.abrirEm(botaoModelo, 0, botaoModelo.height)
    }

    AcoesDaConversaNaTela { id: acoesDaConversa }
    PerguntasDaEquipe { id: perguntasDaSala }
    MenuDaConversa {
        id: menuDaConversa
        perguntas: perguntasDaSala
        onAviso: (texto) => barra.mostrar(texto)
        onMudou: sala.estado.recarregar()
        onSaiu: {
            if (folhaDoPainel.active) folhaDoPainel.popup().close()
            sala.estado.fechar()
        }
        onAbrirDados: sala.abrirPerfil()
        onExtra: (valor) => { if (valor === "uso") sala.mostrarUso() }
    }
    // The panel as a sheet: it follows the room's record as the room reloads it.
    SobDemanda {
        id: folhaDoPainel
        sourceComponent: FolhaDoPainel {
            objectName: "equipe-folha-perfil"
            onAcao: (nome) => menuDaConversa.executar(nome, doPainel.registro)
            onAviso: (texto) => barra.mostrar(texto)
            onMudou: doPainel.estado.recarregar()
        }
    }
    Connections {
        target: sala.estado
        enabled: folhaDoPainel.active
        function onMudou() {
            const f = folhaDoPainel.popup()
            if (f.opened && sala.estado.carregou) f.sala = sala.estado.registro
        }
    }
    SobDemanda {
        id: folhaDaMensagem
        sourceComponent: MenuComSecoes {
            objectName: "equipe-folha-mensagem"
            nome: Idioma.t("Ações da mensagem")
            onEscolhido: (valor) => sala.agirNaMensagem(valor)
        }
    }
    SobDemanda {
        id: menuDoModelo
        sourceComponent: MenuComSecoes {
            objectName: "equipe-menu-modelo"
            nome: Idioma.t("Modelo e onde roda")
            onEscolhido: (valor) => {
                if (valor === "modelo") sala.trocarModelo()
                else if (valor === "nuvem") sala.estado.configurar({ onde: "nuvem" })
                else if (valor === "pc") sala.estado.configurar({ onde: "pc" })
                else if (valor === "reserva") sala.estado.configurar({ reserva_nuvem: sala.estado.registro.reserva_nuvem !== true })
            }
        }
    }
    SobDemanda {
        id: folhaLidoPor
        sourceComponent: FolhaDaSala {
            id: fLido
            objectName: "equipe-folha-lido-por"
            nome: Idioma.t("Lida por")
            property string texto: ""
            property var pessoas: []
            readonly property var _lidas: pessoas.filter(function(p) { return p.lidaEm > 0 })
            readonly property var _entregues: pessoas.filter(function(p) { return p.lidaEm === 0 && p.entregueEm > 0 })
            readonly property var _esperando: pessoas.filter(function(p) { return p.lidaEm === 0 && p.entregueEm === 0 })
            conteudo: Column {
                objectName: "equipe-lido-por"
                width: parent ? parent.width : 0
                spacing: 4
                Texto { width: parent.width; text: fLido.texto; maximumLineCount: 3; elide: Text.ElideRight }
                Titulo { nome: "certoDuplo"; cor: "#34B7F1"; text: Idioma.t("Lida por") }
                Texto { visible: fLido._lidas.length === 0; leftPadding: 42; text: Idioma.t("Ninguém leu ainda."); fraco: true }
                Repeater { model: fLido._lidas; delegate: LinhaDePessoa {} }
                Titulo { visible: fLido._entregues.length > 0; nome: "certoDuplo"; text: Idioma.t("Entregue a") }
                Repeater { model: fLido._entregues; delegate: LinhaDePessoa {} }
                Titulo { visible: fLido._esperando.length > 0; nome: "certo"; text: Idioma.t("Ainda não recebeu") }
                Repeater { model: fLido._esperando; delegate: LinhaDePessoa { semHora: true } }
            }
        }
    }
    // A heading of the read receipts: its ticks, then its words.
    component Titulo: Row {
        id: titulo
        property string nome: ""
        property string text: ""
        property color cor: Tema.sobreSuperficie
        spacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Icone { anchors.verticalCenter: parent.verticalCenter; nome: titulo.nome; lado: 16; cor: titulo.cor }
        Texto { text: titulo.text; color: titulo.cor; font.weight: Font.DemiBold; Accessible.ignored: true }
    }
    component LinhaDePessoa: RowLayout {
        id: linhaDePessoa
        required property var modelData
        property bool semHora: false
        width: parent ? parent.width : 0
        spacing: 8
        Accessible.role: Accessible.ListItem
        Accessible.name: modelData.nome + (semHora ? "" : ", " + modelData.hora)
        FotoDaPessoa { tamanho: 34; nome: linhaDePessoa.modelData.nome; caminho: linhaDePessoa.modelData.foto ?? ""; semente: linhaDePessoa.modelData.id }
        Texto { Layout.fillWidth: true; text: linhaDePessoa.modelData.nome; Accessible.ignored: true }
        Texto { visible: !linhaDePessoa.semHora; text: linhaDePessoa.modelData.hora; fraco: true; Accessible.ignored: true }
    }
    SobDemanda {
        id: folhaDoUso
        sourceComponent: FolhaDaSala {
            id: fUso
            objectName: "equipe-folha-uso"
            nome: Idioma.t("Uso por pessoa")
            property var linhas: []
            property bool carregando: false
            conteudo: Column {
                width: parent ? parent.width : 0
                spacing: 6
                Texto { text: Idioma.t("Quem usou quanto nesta conversa"); font.weight: Font.DemiBold; Accessible.role: Accessible.Heading }
                IndicadorDeEspera { visible: fUso.carregando; running: visible; Accessible.name: Idioma.t("Carregando") }
                Texto { objectName: "equipe-uso-vazio"; visible: !fUso.carregando && fUso.linhas.length === 0; text: Idioma.t("Nenhum uso ainda."); fraco: true }
                ListView {
                    objectName: "equipe-uso-lista"
                    width: parent.width
                    height: Math.min(contentHeight, 360)
                    clip: true
                    model: fUso.linhas
                    activeFocusOnTab: true
                    delegate: RowLayout {
                        required property var modelData
                        width: ListView.view.width
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.nome + ", " + modelData.detalhe + ", " + modelData.tokens
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Texto { Layout.fillWidth: true; text: modelData.nome; elide: Text.ElideRight; Accessible.ignored: true }
                            Texto { text: modelData.detalhe; fraco: true; tamanho: 12; Accessible.ignored: true }
                        }
                        Texto { text: modelData.tokens; fraco: true; Accessible.ignored: true }
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "equipe-sala-aviso"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 80
        z: 10
    }
}
