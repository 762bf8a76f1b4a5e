import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The messenger's inbox: every conversation this computer holds, narrowed
// by the pills and the account picker or searched, the numbers' state
// banner, a new conversation, and the open conversation beside the list on
// a wide window (860 px and up) or pushed as a page of its own.
Rectangle {
    id: pagina
    objectName: "MensagensPage"
    color: Tema.fundo
    property string contaInicial: ""
    property string conversaInicial: ""
    readonly property PaginaDeMensagens estado: vm
    readonly property bool ladoALado: (pagina.Window.width || width) >= 860
    // The open pair as one text: the view beside the list is built again
    // only when it changes, not at every change of the inbox.
    readonly property string _chaveAberta: ladoALado ? vm.chaveAberta : ""

    PaginaDeMensagens {
        id: vm
        onAviso: (texto) => pagina.avisarMensagens(texto)
        onAbrirConversa: (conta, conversa) => pagina._abrir(conta, conversa)
    }
    Component.onCompleted: vm.iniciar(contaInicial, conversaInicial)

    // The messenger's transient notice; a newer one replaces it.
    function avisarMensagens(texto: string) { barra.mostrar(texto) }
    // The accounts-and-team sheet.
    function mostrarContasEEquipe() { contasEEquipe.popup().open() }
    function _abrir(conta: string, conversa: string) {
        vm.abrir(conta, conversa)
        if (!ladoALado) pilha.push(paginaDaConversa, { contaId: conta, conversaId: conversa })
    }

    component Texto: Text {
        property real tamanho: 13
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    StackView {
        id: pilha
        anchors.fill: parent
        initialItem: inicio
        // Back to the list with Escape from a pushed conversation.
        Keys.onEscapePressed: (evento) => { if (depth > 1) { pop(); evento.accepted = true } else evento.accepted = false }
    }
    onLadoALadoChanged: if (ladoALado && pilha.depth > 1) pilha.pop(null)

    Component {
        id: paginaDaConversa
        ConversaMensagensView {
            aoLado: false
            onVoltar: pilha.pop()
            onAvisar: (texto) => pagina.avisarMensagens(texto)
        }
    }

    Component {
        id: inicio
        ColumnLayout {
            spacing: 0
            // ---- bar ----
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 64
                color: Tema.barraDoApp
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 60
                    spacing: 6
                    Texto { Layout.fillWidth: true; text: Idioma.t("Mensagens"); tamanho: 18; font.bold: true; Accessible.role: Accessible.Heading }
                    BotaoDeFerramenta {
                        id: botaoConta
                        objectName: "mensagens-filtro-conta"
                        visible: vm.contas.length >= 2
                        icone: "filtro"
                        dica: Idioma.t("Conta")
                        Accessible.name: Idioma.t("Conta")
                        onClicked: {
                            const itens = [{ chave: "mensagens-conta-todas", rotulo: Idioma.t("Todas as contas"), valor: "", marcado: vm.contaEscolhida === "" }]
                            for (const c of vm.contas)
                                itens.push({ chave: "mensagens-conta-" + c.id, rotulo: c.rotulo, valor: c.id, marcado: vm.contaEscolhida === c.id })
                            menuDaConta.itens = itens
                            menuDaConta.x = botaoConta.width - menuDaConta.width
                            menuDaConta.y = botaoConta.height
                            menuDaConta.open()
                        }
                        MenuDoMensageiro { id: menuDaConta; objectName: "mensagens-menu-de-contas"; onEscolhido: (valor) => vm.escolherConta(valor) }
                    }
                    BotaoDeFerramenta {
                        objectName: "mensagens-nova-conversa"
                        icone: "somar"
                        dica: Idioma.t("Nova conversa")
                        Accessible.name: Idioma.t("Nova conversa")
                        onClicked: {
                            const contas = vm.contasQueRespondem()
                            if (contas.length === 0) { pagina.avisarMensagens(Idioma.t("Você só pode ver estas caixas; ninguém liberou responder.")); return }
                            dialogoNova.abrir(contas)
                        }
                    }
                    BotaoDeFerramenta {
                        objectName: "mensagens-contas"
                        icone: "equipe"
                        dica: Idioma.t("Contas e equipe")
                        Accessible.name: Idioma.t("Contas e equipe")
                        onClicked: pagina.mostrarContasEEquipe()
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                // ---- list column ----
                ColumnLayout {
                    Layout.fillHeight: true
                    Layout.fillWidth: !pagina.ladoALado
                    Layout.preferredWidth: pagina.ladoALado ? 380 : -1
                    Layout.maximumWidth: pagina.ladoALado ? 380 : 100000
                    spacing: 6
                    CampoDeTexto {
                        id: busca
                        objectName: "mensagens-busca"
                        Layout.fillWidth: true
                        Layout.margins: 10
                        Layout.bottomMargin: 0
                        placeholderText: Idioma.t("Buscar conversa ou mensagem")
                        Accessible.name: placeholderText
                        Accessible.role: Accessible.EditableText
                        inputMethodHints: Qt.ImhNoPredictiveText
                        maximumLength: 500
                        color: Tema.sobreSuperficie
                        placeholderTextColor: Tema.sobreSuperficieVariante
                        background: Rectangle { radius: 20; color: Tema.superficieAlta }
                        onTextChanged: vm.buscar(text)
                        Keys.onEscapePressed: (evento) => { if (text !== "") { text = ""; evento.accepted = true } else evento.accepted = false }
                    }
                    ListView {
                        objectName: "mensagens-pilulas"
                        Layout.fillWidth: true
                        Layout.leftMargin: 10
                        Layout.rightMargin: 10
                        implicitHeight: 40
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        model: vm.pilulas
                        Accessible.role: Accessible.List
                        Accessible.name: Idioma.t("Filtros")
                        delegate: PilulaDeFiltro {
                            required property var modelData
                            objectName: modelData.chave
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            rotulo: modelData.rotulo
                            selecionada: modelData.selecionada
                            cor: modelData.cor
                            contador: modelData.contador
                            onClicked: vm.escolherFiltro(modelData.filtro, modelData.canal)
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // Anchored, not laid out: its wrapped height did not reach the
                        // column's layout once the page was rebuilt, and the first row
                        // was drawn over the text.
                        Rectangle {
                            id: faixaDoEstado
                            objectName: "mensagens-faixa-estado"
                            visible: vm.faixa.texto !== undefined
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            height: visible ? textoDaFaixa.implicitHeight + 16 : 0
                            radius: 10
                            color: Tema.escuro ? "#3B2F10" : "#FEF3C7"
                            Icone { id: iconeDaFaixa; x: 8; anchors.verticalCenter: parent.verticalCenter; nome: vm.faixa.icone || ""; lado: 16 }
                            Texto {
                                id: textoDaFaixa
                                anchors.left: iconeDaFaixa.right
                                anchors.leftMargin: 8
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: vm.faixa.texto || ""
                                wrapMode: Text.Wrap
                                tamanho: 12.5
                            }
                        }
                        Item {
                            anchors.top: faixaDoEstado.visible ? faixaDoEstado.bottom : parent.top
                            anchors.topMargin: faixaDoEstado.visible ? 6 : 0
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            IndicadorDeEspera { anchors.centerIn: parent; visible: !vm.carregado; running: visible }
                            ListView {
                                id: lista
                                objectName: "mensagens-lista"
                                anchors.fill: parent
                                visible: vm.carregado && busca.text.trim() === "" && count > 0
                                clip: true
                                model: vm.linhas // qmllint disable
                                reuseItems: true
                                Accessible.role: Accessible.List
                                Accessible.name: Idioma.t("Conversas")
                                ScrollBar.vertical: BarraDeRolagem {}
                                delegate: LinhaVexora {
                                    id: linha
                                    required property var model
                                    // Named when made and when reused, not bound: a reused row
                                    // read its names while being given its new model, a binding
                                    // loop under load.
                                    property string conversaId: ""
                                    function _nomear() {
                                        objectName = model.chave
                                        conversaId = model.conversaId
                                    }
                                    Component.onCompleted: _nomear()
                                    ListView.onReused: _nomear()
                                    width: lista.width
                                    height: 72
                                    Accessible.role: Accessible.ListItem
                                    // The account's chip and the assignment are read too: with two
                                    // accounts the name alone does not say whose number it came in on.
                                    Accessible.name: model.nome + (model.naoLidas > 0 ? ", " + model.naoLidas + " " + Idioma.t("não lidas") : "")
                                                     + ", " + model.hora + (model.chipConta !== "" ? ", " + model.chipConta : "")
                                                     + (model.atribuida ? ", " + Idioma.t("Atribuída a") + " " + model.atribuidaA : "")
                                                     + ", " + model.previa
                                    Accessible.onPressAction: clicked()
                                    onClicked: pagina._abrir(model.contaId, model.conversaId)
                                    background: Rectangle {
                                        color: pagina.ladoALado && linha.model.aberta ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.14)
                                             : linha.hovered ? Tema.pairar : "transparent"
                                        Rectangle { x: 72; width: parent.width - 72; height: 1; anchors.bottom: parent.bottom; color: Tema.contornoVariante; opacity: 0.6 }
                                    }
                                    contentItem: RowLayout { // qmllint disable deferred-property-id
                                        spacing: 10
                                        AvatarDaConversa { raio: 24; iniciais: linha.model.iniciais; cor: linha.model.corAvatar; canal: linha.model.canal }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 3
                                            RowLayout {
                                                Layout.fillWidth: true
                                                Label {
                                                    Layout.fillWidth: true
                                                    text: linha.model.nome
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    maximumLineCount: 1
                                                    font.family: Tema.familia
                                                    font.pixelSize: Tema.tamanho(15)
                                                    font.weight: linha.model.naoLidas > 0 ? Font.Bold : Font.DemiBold
                                                    color: Tema.sobreSuperficie
                                                    Accessible.ignored: true
                                                }
                                                Label {
                                                    text: linha.model.hora
                                                    color: linha.model.naoLidas > 0 ? "#1DA851" : Tema.sobreSuperficieVariante
                                                    font.pixelSize: Tema.tamanho(11.5)
                                                    Accessible.ignored: true
                                                }
                                            }
                                            RowLayout {
                                                Layout.fillWidth: true
                                                spacing: 6
                                                Rectangle {
                                                    visible: linha.model.chipConta !== ""
                                                    implicitWidth: chip.implicitWidth + 10
                                                    implicitHeight: chip.implicitHeight + 2
                                                    radius: 4
                                                    readonly property color _c: linha.model.corConta !== "" ? linha.model.corConta : Tema.primaria
                                                    color: Qt.rgba(_c.r, _c.g, _c.b, 0.14)
                                                    Label { id: chip; anchors.centerIn: parent; text: linha.model.chipConta; textFormat: Text.PlainText; color: parent._c; font.pixelSize: Tema.tamanho(10.5); Accessible.ignored: true }
                                                }
                                                Icone {
                                                    visible: linha.model.atribuida
                                                    nome: linha.model.atribuida ? "pessoa" : ""
                                                    lado: 13
                                                    cor: Tema.sobreSuperficieVariante
                                                    ToolTip.visible: atribuidaHover.hovered
                                                    ToolTip.text: Idioma.t("Atribuída a") + " " + linha.model.atribuidaA
                                                    HoverHandler { id: atribuidaHover }
                                                    Accessible.ignored: true
                                                }
                                                Label {
                                                    Layout.fillWidth: true
                                                    text: linha.model.previa
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    maximumLineCount: 1
                                                    font.italic: linha.model.respondendo
                                                    color: linha.model.respondendo ? "#1DA851" : Tema.sobreSuperficieVariante
                                                    font.pixelSize: Tema.tamanho(13)
                                                    Accessible.ignored: true
                                                }
                                                ContadorDeNaoLidas {
                                                    objectName: "mensagens-nao-lidas-" + linha.conversaId
                                                    visible: linha.model.naoLidas > 0
                                                    quantas: linha.model.naoLidas
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            ListView {
                                id: resultados
                                objectName: "mensagens-resultados"
                                anchors.fill: parent
                                visible: vm.carregado && busca.text.trim() !== "" && count > 0
                                clip: true
                                model: vm.resultados // qmllint disable
                                Accessible.role: Accessible.List
                                Accessible.name: Idioma.t("Resultados")
                                ScrollBar.vertical: BarraDeRolagem {}
                                delegate: LinhaVexora {
                                    id: achado
                                    required property var model
                                    objectName: model.chave
                                    width: resultados.width
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: model.nome + ", " + model.hora + ", " + model.previa
                                    Accessible.onPressAction: clicked()
                                    onClicked: pagina._abrir(model.contaId, model.conversaId)
                                    contentItem: RowLayout {
                                        spacing: 10
                                        AvatarDaConversa { raio: 20; iniciais: achado.model.iniciais; cor: achado.model.corAvatar; canal: achado.model.canal }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2
                                            Label { Layout.fillWidth: true; text: achado.model.nome; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1; font.bold: true; color: Tema.sobreSuperficie; Accessible.ignored: true }
                                            Label { Layout.fillWidth: true; text: achado.model.previa; textFormat: Text.PlainText; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(12.5); Accessible.ignored: true }
                                        }
                                        Label { text: achado.model.hora; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
                                    }
                                }
                            }
                            ColumnLayout {
                                objectName: "mensagens-vazio"
                                anchors.centerIn: parent
                                width: Math.min(parent.width - 40, 360)
                                visible: vm.carregado && (busca.text.trim() !== "" ? resultados.count === 0 : lista.count === 0)
                                spacing: 8
                                Icone { Layout.alignment: Qt.AlignHCenter; nome: "balao"; lado: 40; cor: Tema.sobreSuperficieVariante }
                                Texto { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: vm.tituloDoVazio; font.bold: true; tamanho: 15 }
                                Texto {
                                    Layout.fillWidth: true
                                    visible: vm.explicaVazio
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    color: Tema.sobreSuperficieVariante
                                    text: Idioma.t("Mensagens novas chegam na hora. O que você responde pelo app do celular também aparece aqui. Este aparelho recebe a partir de agora; o histórico de outro aparelho não é copiado.")
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 10
                        spacing: 6
                        Icone { nome: "cadeado"; lado: 13; cor: Tema.sobreSuperficieVariante }
                        Texto {
                            objectName: "mensagens-privacidade"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            tamanho: 11
                            color: Tema.sobreSuperficieVariante
                            text: Idioma.t("As conversas ficam no seu aparelho. O Vexora só repassa, cifrado, e não guarda.")
                        }
                    }
                }
                Rectangle { visible: pagina.ladoALado; Layout.fillHeight: true; implicitWidth: 1; color: Tema.contornoVariante }
                // ---- the open conversation ----
                Item {
                    visible: pagina.ladoALado
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    ColumnLayout {
                        anchors.centerIn: parent
                        visible: vm.abertaConversa === ""
                        Icone { Layout.alignment: Qt.AlignHCenter; nome: "balao"; lado: 40; cor: Tema.sobreSuperficieVariante }
                        Texto { text: Idioma.t("Escolha uma conversa"); color: Tema.sobreSuperficieVariante }
                    }
                    Repeater {
                        // Keyed by the pair: another conversation builds a fresh view.
                        model: pagina._chaveAberta === "" ? [] : [pagina._chaveAberta]
                        delegate: ConversaMensagensView {
                            required property string modelData
                            objectName: modelData
                            anchors.fill: parent
                            aoLado: true
                            contaId: vm.abertaConta
                            conversaId: vm.abertaConversa
                            onAvisar: (texto) => pagina.avisarMensagens(texto)
                        }
                    }
                }
            }
        }
    }

    DialogoVexora {
        id: dialogoNova
        objectName: "mensagens-dialogo-nova"
        title: Idioma.t("Nova conversa")
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, pagina.width - 32)
        focoInicial: numero
        property var contas: []
        property int escolhida: 0
        readonly property var conta: contas.length > 0 ? contas[Math.min(escolhida, contas.length - 1)] : null
        function abrir(lista) { contas = lista; escolhida = 0; numero.text = ""; open() }
        function concluir() {
            const texto = numero.text
            const c = conta
            close()
            if (c && texto.trim() !== "") vm.novaConversa(c.id, texto)
        }
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 8
            ListaSuspensa {
                objectName: "mensagens-nova-conta"
                visible: dialogoNova.contas.length >= 2
                Layout.fillWidth: true
                model: dialogoNova.contas
                textRole: "rotulo"
                currentIndex: dialogoNova.escolhida
                Accessible.name: Idioma.t("Conta")
                onActivated: (i) => dialogoNova.escolhida = i
            }
            CampoDeTexto {
                id: numero
                objectName: "mensagens-novo-numero"
                Layout.fillWidth: true
                placeholderText: dialogoNova.conta && dialogoNova.conta.registrado ? "5511987654321" : ""
                Accessible.name: Idioma.t("Número com DDI e DDD")
                inputMethodHints: Qt.ImhDialableCharactersOnly
                maximumLength: 64
                color: Tema.sobreSuperficie
                Keys.onReturnPressed: dialogoNova.concluir()
                Keys.onEnterPressed: dialogoNova.concluir()
            }
            Texto {
                Layout.fillWidth: true
                text: Idioma.t("Número com DDI e DDD")
                tamanho: 11.5
                color: Tema.sobreSuperficieVariante
            }
            Texto {
                visible: dialogoNova.conta !== null && dialogoNova.conta.registrado === true
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                tamanho: 12
                color: Tema.sobreSuperficieVariante
                text: Idioma.t("Para falar primeiro com alguém, a Meta exige um modelo aprovado. Depois que a pessoa responder, a conversa fica livre por 24 horas.")
            }
        }
        footer: DialogButtonBox {
            Botao { objectName: "mensagens-nova-cancelar"; text: Idioma.t("Cancelar"); onClicked: dialogoNova.close() }
            Botao { objectName: "mensagens-nova-abrir"; text: Idioma.t("Abrir"); highlighted: true; onClicked: dialogoNova.concluir() }
        }
    }

    SobDemanda {
        id: contasEEquipe
        sourceComponent: ContasEEquipe { onAvisar: (texto) => pagina.avisarMensagens(texto) }
    }

    BarraPassageira {
        id: barra
        parent: Overlay.overlay
        z: 1000
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.bottomMargin: 24
    }
}
