import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The hub's "Conversas" tab: the active team's rooms in four sections and
// the archived group, searched by name; from 900 px the chosen room opens
// beside the list, narrower (and an AI room always) as a page of its own.
Item {
    id: aba
    objectName: "equipe-aba-conversas-conteudo"
    property string equipeId: ""
    property bool souAdmin: false
    signal aviso(string texto)
    readonly property bool largo: width >= 900
    readonly property AbaDasConversas modeloDaAba: modelo

    AbaDasConversas {
        id: modelo
        souAdmin: aba.souAdmin
        equipeId: aba.equipeId
        onAviso: (texto) => aba.aviso(texto)
    }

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

    RowLayout {
        anchors.fill: parent
        spacing: 0
        // The list.
        ColumnLayout {
            Layout.preferredWidth: aba.largo ? 340 : aba.width
            Layout.maximumWidth: aba.largo ? 340 : aba.width
            Layout.fillHeight: true
            spacing: 0
            CampoDeTexto {
                id: busca
                objectName: "equipe-busca"
                Layout.fillWidth: true
                Layout.margins: 10
                placeholderText: Idioma.t("Buscar conversa, canal ou pessoa")
                Accessible.name: placeholderText
                onTextChanged: modelo.busca = text
                Keys.onEscapePressed: text = ""
            }
            Texto {
                visible: modelo.erro !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: modelo.erro
                color: Tema.erro
            }
            // Only the rows in sight are built: a team of hundreds of
            // rooms opens the tab at the cost of a screenful.
            ListView {
                id: listaDeSalas
                objectName: "equipe-lista-conversas"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 2
                boundsBehavior: Flickable.StopAtBounds
                model: modelo.lista
                ScrollBar.vertical: BarraDeRolagem {}
                section.property: "secao"
                section.delegate: CabecalhoDaSecao {}
                // A row that is no room (a section's empty row, the archived
                // group's) only brings its section's header into the list.
                delegate: LinhaDaSala { width: ListView.view.width }
            }
        }
        Rectangle { visible: aba.largo; Layout.fillHeight: true; width: 1; color: Tema.contornoVariante }
        // The room beside the list.
        Item {
            visible: aba.largo
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                objectName: "equipe-sem-conversa"
                visible: modelo.salaSelecionada === ""
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 48)
                spacing: 8
                Icone { Layout.alignment: Qt.AlignHCenter; nome: "balao"; lado: 34; cor: Tema.sobreSuperficieVariante }
                Texto { Layout.alignment: Qt.AlignHCenter; text: Idioma.t("Escolha uma conversa"); tamanho: 16; font.weight: Font.Bold }
                Texto {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Canais, grupos e conversas diretas abrem aqui. As conversas de IA abrem no lugar delas, junto dos seus chats.")
                    fraco: true
                }
            }
            Repeater {
                // Keyed by the room: another room starts a fresh screen.
                model: aba.largo && modelo.salaSelecionada !== "" ? [modelo.salaSelecionada] : []
                delegate: SalaPage {
                    required property string modelData
                    objectName: "equipe-sala-aberta-" + modelData
                    anchors.fill: parent
                    idDaSala: modelData
                    idDaEquipe: aba.equipeId
                    embutida: true
                    onFechado: { modelo.salaSelecionada = ""; modelo.carregar() }
                }
            }
        }
    }

    MenuDaConversa {
        id: menuDaConversa
        onAviso: (texto) => aba.aviso(texto)
        onMudou: modelo.carregar()
        onAbrirDados: (registro) => { if (registro.id) modelo.abrir(registro.id, aba.largo) }
    }

    // A section's header: its dot, title, count and "new" button, and the
    // empty section's box; the archived group's is its row that opens it.
    component CabecalhoDaSecao: Column {
        id: cabecalho
        required property string section
        readonly property var dados: modelo.cabecalhos[section] ?? ({})
        readonly property color _cor: dados.cor ?? "transparent"
        objectName: section === "arquivadas" ? "" : "equipe-secao-" + ({ "ia": "ia", "canal": "canais", "grupo": "grupos", "direta": "diretas" })[section]
        width: ListView.view ? ListView.view.width : 0
        spacing: 2
        RowLayout {
            visible: cabecalho.section !== "arquivadas"
            width: parent.width
            height: 36
            Rectangle { Layout.leftMargin: 12; width: 10; height: 10; radius: 5; color: cabecalho._cor }
            Texto {
                text: cabecalho.dados.titulo ?? ""
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            Rectangle {
                radius: 9
                implicitHeight: 18
                implicitWidth: contagem.implicitWidth + 12
                color: cabecalho.dados.temNaoLidas ? Qt.rgba(0x16 / 255, 0xA3 / 255, 0x4A / 255, 0.16) : Tema.superficieAlta
                Label {
                    id: contagem
                    anchors.centerIn: parent
                    text: cabecalho.dados.quantas ?? 0
                    color: cabecalho.dados.temNaoLidas ? "#15803D" : Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item { Layout.fillWidth: true }
            BotaoDeFerramenta {
                objectName: ({ "ia": "equipe-nova-ia", "canal": "equipe-novo-canal", "grupo": "equipe-novo-grupo", "direta": "equipe-nova-direta" })[cabecalho.section] ?? ""
                visible: (cabecalho.dados.botao ?? "") !== ""
                Layout.rightMargin: 6
                text: "+"
                ToolTip.visible: hovered
                ToolTip.text: cabecalho.dados.botao ?? ""
                Accessible.name: cabecalho.dados.botao ?? ""
                Keys.onReturnPressed: clicked()
                onClicked: aba.criar(cabecalho.section)
            }
        }
        Rectangle {
            visible: cabecalho.section !== "arquivadas" && cabecalho.dados.quantas === 0
            x: 12
            width: parent.width - 24
            height: colunaVazia.implicitHeight + 16
            radius: 10
            color: Qt.rgba(cabecalho._cor.r, cabecalho._cor.g, cabecalho._cor.b, 0.08)
            Column {
                id: colunaVazia
                x: 10; y: 8
                width: parent.width - 20
                spacing: 6
                Texto { width: parent.width; text: cabecalho.dados.vazio ?? ""; fraco: true; tamanho: 12 }
                Botao {
                    visible: (cabecalho.dados.botaoVazio ?? "") !== ""
                    flat: true
                    text: cabecalho.dados.botaoVazio ?? ""
                    onClicked: aba.criar(cabecalho.section)
                }
            }
        }
        LinhaVexora {
            id: linhaDasArquivadas
            objectName: visible ? "equipe-arquivadas" : ""
            visible: cabecalho.section === "arquivadas"
            width: parent.width
            text: Idioma.t("Arquivadas") + " (" + modelo.quantasArquivadas + ")"
            contentItem: RowLayout {
                spacing: 8
                Icone { nome: "arquivar"; cor: Tema.sobreSuperficieVariante }
                Texto { text: linhaDasArquivadas.text; wrapMode: Text.NoWrap; Accessible.ignored: true }
                Icone { nome: modelo.arquivadasAbertas ? "acima" : "abaixo"; cor: Tema.sobreSuperficieVariante; lado: 16 }
                Item { Layout.fillWidth: true }
            }
            Accessible.name: Idioma.t("Arquivadas") + " (" + modelo.quantasArquivadas + ")"
            Accessible.onPressAction: clicked()
            Keys.onReturnPressed: clicked()
            onClicked: modelo.arquivadasAbertas = !modelo.arquivadasAbertas
        }
    }

    component LinhaDaSala: LinhaVexora {
        id: linha
        required property string sala
        required property string tipo
        required property string titulo
        required property string nome
        required property string previa
        required property string hora
        required property int naoLidas
        required property bool silenciada
        required property bool fixada
        required property bool selecionada
        required property string foto
        required property string contatoId
        required property bool online
        required property string tipoDaLinha
        objectName: tipoDaLinha === "sala" ? "equipe-sala-" + sala : ""
        visible: tipoDaLinha === "sala"
        height: visible ? 60 : 0
        focusPolicy: Qt.StrongFocus
        highlighted: selecionada
        Accessible.name: titulo + (naoLidas > 0 ? ", " + naoLidas + " " + Idioma.t("não lidas") : "") + ", " + previa
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: modelo.abrir(sala, aba.largo)
        // The room's options: a right click, or the menu key.
        Keys.onMenuPressed: menuDaConversa.abrir(linha, linha.width / 2, linha.height / 2, modelo.registro(linha.sala), [])
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (ponto) => menuDaConversa.abrir(linha, ponto.position.x, ponto.position.y, modelo.registro(linha.sala), [])
        }
        background: Rectangle {
            color: linha.selecionada ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.18)
                   : linha.hovered || linha.activeFocus ? Tema.pairar : "transparent"
        }
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 10
            // A direct room, or a room with a photo: the photo, its initial
            // or kind's icon until it loads; any other room its kind's tile.
            FotoDaPessoa {
                objectName: "equipe-avatar-foto"
                visible: linha.tipo === "direta" || linha.foto !== ""
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                tamanho: 40
                nome: linha.nome
                caminho: linha.foto
                semente: linha.contatoId !== "" ? linha.contatoId : linha.sala
                online: linha.online
                icone: linha.tipo === "direta" ? "" : linha.tipo === "canal" ? "#" : "equipe"
            }
            Rectangle {
                objectName: "equipe-avatar-tipo"
                visible: linha.tipo !== "direta" && linha.foto === ""
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: linha.tipo === "canal" ? 11 : 20
                readonly property color _cor: linha.tipo === "ia" ? "#7C3AED" : linha.tipo === "canal" ? "#2563EB" : "#0D9488"
                color: Qt.rgba(_cor.r, _cor.g, _cor.b, 0.14)
                Label {
                    anchors.centerIn: parent
                    visible: linha.tipo === "canal"
                    text: "#"
                    color: parent._cor
                    font.pixelSize: Tema.tamanho(20)
                    font.bold: true
                    Accessible.ignored: true
                }
                Icone {
                    anchors.centerIn: parent
                    visible: linha.tipo !== "canal"
                    nome: linha.tipo === "ia" ? "brilho" : "equipe"
                    cor: parent._cor
                    lado: 22
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    Texto {
                        Layout.fillWidth: true
                        text: linha.titulo
                        font.weight: linha.naoLidas > 0 ? Font.Bold : Font.Medium
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    Icone { visible: linha.fixada; nome: "pino"; lado: 13; cor: Tema.sobreSuperficieVariante }
                    Texto {
                        text: linha.hora
                        tamanho: 11
                        color: linha.naoLidas > 0 && !linha.silenciada ? "#16A34A" : Tema.sobreSuperficieVariante
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Texto {
                        Layout.fillWidth: true
                        text: linha.previa
                        fraco: true
                        tamanho: 12
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                        maximumLineCount: 1
                    }
                    Icone { visible: linha.silenciada; nome: "sinoMudo"; lado: 13; cor: Tema.sobreSuperficieVariante }
                    Rectangle {
                        visible: linha.naoLidas > 0
                        radius: 9
                        implicitHeight: 18
                        implicitWidth: Math.max(18, numero.implicitWidth + 10)
                        color: linha.silenciada ? Tema.contornoVariante : "#16A34A"
                        Label { id: numero; anchors.centerIn: parent; text: linha.naoLidas; color: "white"; font.pixelSize: Tema.tamanho(10) }
                    }
                }
            }
        }
    }

    function criar(tipo) {
        if (tipo === "canal" || tipo === "ia") {
            dialogoDoNome.tipo = tipo
            dialogoDoNome.abrir()
        } else if (tipo === "grupo") {
            modelo.carregarMembros()
            dialogoDoGrupo.abrir()
        } else if (tipo === "direta") {
            modelo.carregarMembros()
            folhaDireta.open()
        }
    }

    DialogoVexora {
        id: dialogoDoNome
        property string tipo: "canal"
        objectName: "equipe-dialogo-sala"
        title: tipo === "canal" ? Idioma.t("Novo canal") : Idioma.t("Nova conversa de IA")
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, aba.width - 32)
        focoInicial: campoSala
        function abrir() { campoSala.text = ""; open() }
        function criar() { close(); modelo.criar(tipo, campoSala.text, [], aba.largo) }
        CampoDeTexto {
            id: campoSala
            objectName: "equipe-campo-sala"
            width: parent ? parent.width : 0
            placeholderText: dialogoDoNome.tipo === "canal" ? Idioma.t("Nome do canal") : Idioma.t("Assunto da conversa")
            Accessible.name: placeholderText
            Keys.onReturnPressed: dialogoDoNome.criar()
            Keys.onEnterPressed: dialogoDoNome.criar()
            Keys.onEscapePressed: dialogoDoNome.close()
        }
        footer: DialogButtonBox {
            Botao { text: Idioma.t("Cancelar"); onClicked: dialogoDoNome.close() }
            Botao { text: Idioma.t("Criar"); objectName: "equipe-criar-sala"; highlighted: true; onClicked: dialogoDoNome.criar() }
        }
    }

    DialogoVexora {
        id: dialogoDoGrupo
        objectName: "equipe-dialogo-grupo"
        title: Idioma.t("Novo grupo")
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, aba.width - 32)
        focoInicial: campoGrupo
        closePolicy: Popup.CloseOnEscape
        property var escolhidos: []
        function abrir() { campoGrupo.text = ""; escolhidos = []; open() }
        function criar() { close(); modelo.criar("grupo", campoGrupo.text, escolhidos, aba.largo) }
        Column {
            width: parent ? parent.width : 0
            spacing: 6
            CampoDeTexto {
                id: campoGrupo
                objectName: "equipe-campo-grupo"
                width: parent.width
                placeholderText: Idioma.t("Nome do grupo")
                Accessible.name: placeholderText
                Keys.onEscapePressed: dialogoDoGrupo.close()
            }
            Repeater {
                model: modelo.membros
                delegate: CaixaDeMarcar {
                    required property var modelData
                    visible: !modelData.eu
                    objectName: "equipe-grupo-membro-" + modelData.user_id
                    text: modelData.nome
                    Accessible.name: modelData.nome
                    checked: dialogoDoGrupo.escolhidos.indexOf(modelData.user_id) >= 0
                    onToggled: {
                        const l = dialogoDoGrupo.escolhidos.filter(x => x !== modelData.user_id)
                        if (checked) l.push(modelData.user_id)
                        dialogoDoGrupo.escolhidos = l
                    }
                }
            }
        }
        footer: DialogButtonBox {
            Botao { text: Idioma.t("Cancelar"); onClicked: dialogoDoGrupo.close() }
            Botao { text: Idioma.t("Criar"); objectName: "equipe-criar-grupo"; highlighted: true; onClicked: dialogoDoGrupo.criar() }
        }
    }

    Popup {
        id: folhaDireta
        objectName: "equipe-folha-direta"
        NomeDoPopup { popup: folhaDireta; nome: Idioma.t("Conversa direta") }
        parent: Overlay.overlay
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: Math.min(420, aba.width - 32)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 16 : 0
        padding: 8
        // Closed by Escape, the keyboard goes back to the control it came from.
        property Item _focoAnterior: null
        onAboutToShow: _focoAnterior = aba.Window.window ? aba.Window.window.activeFocusItem : null
        onOpened: listaDireta.forceActiveFocus()
        onClosed: { if (_focoAnterior) _focoAnterior.forceActiveFocus(); _focoAnterior = null }
        background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo; border.color: Tema.contornoVariante }
        contentItem: ListView { // qmllint disable deferred-property-id
            id: listaDireta
            implicitHeight: Math.min(contentHeight, 360)
            clip: true
            keyNavigationEnabled: true
            model: [{ user_id: "ia", nome: Idioma.t("IA da equipe"), inicial: "" }].concat(modelo.membros) // qmllint disable
            delegate: LinhaVexora {
                id: linhaDireta
                required property var modelData
                objectName: "equipe-direta-" + modelData.user_id
                width: ListView.view.width
                text: modelData.inicial + "   " + modelData.nome
                // The team's AI has the set's spark where a person has an initial.
                contentItem: RowLayout {
                    spacing: 10
                    Icone { visible: linhaDireta.modelData.user_id === "ia"; nome: "brilho"; cor: Tema.primaria }
                    Texto { visible: linhaDireta.modelData.user_id !== "ia"; text: linhaDireta.modelData.inicial; wrapMode: Text.NoWrap; Accessible.ignored: true }
                    Texto { Layout.fillWidth: true; text: linhaDireta.modelData.nome; elide: Text.ElideRight; wrapMode: Text.NoWrap; Accessible.ignored: true }
                }
                Accessible.name: modelData.nome
                Accessible.onPressAction: clicked()
                Keys.onReturnPressed: clicked()
                onClicked: { folhaDireta.close(); modelo.criar("direta", modelData.user_id, [], aba.largo) }
            }
        }
    }
}
