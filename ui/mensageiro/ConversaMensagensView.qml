import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// One messenger conversation: the header with the contact and its menu,
// the banners (a colleague answering, the closing 24-hour window), the
// messages bottom-up with day separators and older pages on demand, and
// the composer in one of its three forms.
Rectangle {
    id: vista
    objectName: "ConversaMensagensView"
    property string contaId: ""
    property string conversaId: ""
    property bool aoLado: false
    signal voltar()
    signal avisar(string texto)
    color: Tema.superficie
    readonly property ConversaDeMensagens estado: vm

    ConversaDeMensagens {
        id: vm
        contaId: vista.contaId
        conversaId: vista.conversaId
        onAviso: (texto) => vista.avisar(texto)
        onDefinirCampo: (texto) => { campo.text = texto; campo.cursorPosition = texto.length }
        onFocarCampo: campo.forceActiveFocus()
        onEscolherAtribuicao: (opcoes) => atribuicao.popup().abrir(opcoes)
    }
    Component.onCompleted: vm.iniciar()

    function enviar() {
        if (campo.text.trim() === "" || vm.enviando) return
        if (!vm.modoNota && vm.quemResponde() !== "") { confirmar.popup().abrir(vm.quemResponde().trim()); return }
        vm.enviar(campo.text)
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
    component Faixa: Rectangle {
        id: faixa
        property string texto: ""
        property string icone: ""
        Layout.fillWidth: true
        implicitHeight: rotulo.implicitHeight + 12
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            Icone { nome: faixa.icone; lado: 16 }
            Texto { id: rotulo; Layout.fillWidth: true; text: faixa.texto; tamanho: 12.5; wrapMode: Text.Wrap }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // ---- header ----
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 62
            color: Tema.barraDoApp
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: vista.aoLado ? 12 : 4
                anchors.rightMargin: vista.aoLado ? 8 : 56
                spacing: 10
                BotaoDeFerramenta {
                    objectName: "mensagens-voltar"
                    visible: !vista.aoLado
                    text: "←"
                    dica: Idioma.t("Voltar")
                    Accessible.name: Idioma.t("Voltar")
                    onClicked: vista.voltar()
                }
                AvatarDaConversa {
                    visible: vm.temRegistro
                    raio: 20
                    iniciais: vm.iniciais
                    cor: vm.corAvatar
                    canal: vm.canal
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Texto {
                        objectName: "mensagens-conversa-nome"
                        Layout.fillWidth: true
                        text: vm.titulo
                        font.bold: true
                        tamanho: 15
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.role: Accessible.Heading
                    }
                    Texto {
                        objectName: "mensagens-conversa-subtitulo"
                        Layout.fillWidth: true
                        text: vm.subtitulo
                        tamanho: 11.5
                        color: Tema.sobreSuperficieVariante
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                BotaoDeFerramenta {
                    id: botaoMenu
                    objectName: "mensagens-conversa-menu"
                    icone: "mais"
                    dica: Idioma.t("Mais")
                    Accessible.name: Idioma.t("Mais")
                    onClicked: {
                        const itens = [{ chave: "mensagens-menu-resumir", rotulo: Idioma.t("Resumir conversa"), valor: "resumir" }]
                        if (vm.compartilhada && vm.possoResponder) {
                            itens.push({ chave: "mensagens-menu-atribuir", rotulo: Idioma.t("Atribuir a alguém"), valor: "atribuir" })
                            itens.push({ chave: "mensagens-menu-nota", rotulo: Idioma.t("Nota interna"), valor: "nota" })
                        }
                        const menu = menuDoCabecalho.popup()
                        menu.itens = itens
                        menu.x = botaoMenu.width - menu.width
                        menu.y = botaoMenu.height
                        menu.open()
                    }
                    SobDemanda {
                        id: menuDoCabecalho
                        sourceComponent: MenuDoMensageiro {
                            objectName: "mensagens-menu-da-conversa"
                            parent: botaoMenu
                            onEscolhido: (valor) => {
                                if (valor === "resumir") { vm.resumir(); dialogoDoResumo.popup().open() }
                                else if (valor === "nota") { vm.modoNota = true; campo.forceActiveFocus() }
                                else if (valor === "atribuir") vm.escolherPessoaParaAtribuir()
                            }
                        }
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
        }
        // ---- banners ----
        Faixa {
            objectName: "mensagens-faixa-respondendo"
            visible: vm.faixaRespondendo !== ""
            texto: vm.faixaRespondendo
            icone: "lapis"
            color: Qt.rgba(0x25 / 255, 0xD3 / 255, 0x66 / 255, 0.18)
        }
        Faixa {
            objectName: "mensagens-faixa-janela"
            visible: vm.faixaJanela !== ""
            texto: vm.faixaJanela
            icone: "relogio"
            color: Tema.escuro ? "#4A3A55" : "#F3E8FF"
        }
        // ---- messages ----
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Tema.escuro ? Qt.tint(Tema.superficie, Qt.rgba(0x0B / 255, 0x14 / 255, 0x1A / 255, 0.6)) : "#EFEAE2"
            IndicadorDeEspera { anchors.centerIn: parent; visible: !vm.carregou; running: visible }
            Texto {
                anchors.centerIn: parent
                visible: vm.carregou && lista.count === 0
                text: Idioma.t("Nenhuma mensagem neste aparelho ainda.")
                color: Tema.sobreSuperficieVariante
            }
            ListView {
                id: lista
                objectName: "mensagens-mensagens"
                anchors.fill: parent
                visible: vm.carregou
                clip: true
                verticalLayoutDirection: ListView.BottomToTop
                model: vm.linhas // qmllint disable
                spacing: 2
                reuseItems: true
                Accessible.role: Accessible.List
                Accessible.name: Idioma.t("Mensagens")
                ScrollBar.vertical: BarraDeRolagem {}
                // One Tab stop; the arrows walk the messages, the focused one
                // opens its menu by the menu key or Shift+F10.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                // Entered for the first time, or with the message it left out
                // of sight (the wheel scrolled away), the newest message in
                // sight takes the focus; otherwise the one it left.
                property bool _visitada: false
                onActiveFocusChanged: {
                    if (!activeFocus) return
                    const atual = currentItem
                    const aVista = atual && atual.y + atual.height > contentY && atual.y < contentY + height
                    const voltou = _visitada && aVista
                    _visitada = true
                    if (voltou) return
                    const i = indexAt(contentX + width / 2, contentY + height - 8)
                    if (i >= 0) currentIndex = i
                }
                footer: Item {
                    width: lista.width
                    height: vm.temMais ? 44 : 6
                    Botao {
                        objectName: "mensagens-anteriores"
                        anchors.centerIn: parent
                        visible: vm.temMais
                        flat: true
                        enabled: !vm.carregandoAntigas
                        text: Idioma.t("Mensagens anteriores")
                        onClicked: vm.carregarAntigas()
                    }
                }
                delegate: Loader {
                    id: fila
                    required property var model
                    width: lista.width
                    focus: ListView.isCurrentItem
                    sourceComponent: fila.model.tipo === "dia" ? separador : balao
                    Component {
                        id: separador
                        Item {
                            objectName: fila.model.chave
                            width: lista.width
                            implicitHeight: 34
                            focus: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: fila.model.diaTexto || ""
                            Rectangle {
                                anchors.centerIn: parent
                                width: textoDoDia.implicitWidth + 20
                                height: textoDoDia.implicitHeight + 8
                                radius: height / 2
                                color: Tema.escuro ? "#1F2C34" : "#FFFFFF"
                                Texto { id: textoDoDia; anchors.centerIn: parent; text: fila.model.diaTexto || ""; tamanho: 11.5; color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                            }
                        }
                    }
                    Component {
                        id: balao
                        BalaoDeMensagem {
                            linha: fila.model
                            vista: vm
                            menu: menuDoBalao
                            contaId: vista.contaId
                            larguraDaLista: lista.width
                            larguraDaJanela: lista.Window.width
                        }
                    }
                }
            }
        }
        // ---- composer ----
        // The two panels without a field, made only for the conversations
        // that show them.
        Loader {
            active: vm.forma === "so-ver"
            visible: active
            Layout.fillWidth: true
            sourceComponent: Rectangle {
                objectName: "mensagens-so-ver"
                implicitHeight: 64
                color: Tema.superficieAlta
                Texto {
                    anchors.fill: parent
                    anchors.margins: 12
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: Idioma.t("Você pode ver esta caixa, mas quem compartilhou não liberou responder.")
                }
            }
        }
        Loader {
            active: vm.forma === "fora"
            visible: active
            Layout.fillWidth: true
            sourceComponent: Rectangle {
                objectName: "mensagens-fora-da-janela"
                implicitHeight: colunaFora.implicitHeight + 24
                color: Tema.superficieAlta
                ColumnLayout {
                    id: colunaFora
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                    spacing: 10
                    Texto {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: Idioma.t("Já passaram 24 horas desde a última mensagem deste contato. Pela regra da Meta, agora só dá para enviar um modelo aprovado.")
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 8
                        Botao {
                            objectName: "mensagens-enviar-modelo"
                            highlighted: true
                            text: Idioma.t("Enviar modelo aprovado")
                            onClicked: folha.popup().abrir()
                        }
                        Botao {
                            objectName: "mensagens-fora-nota"
                            visible: vm.compartilhada
                            text: Idioma.t("Nota interna")
                            onClicked: { vm.modoNota = true; campo.forceActiveFocus() }
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "mensagens-compositor"
            visible: vm.forma === "completo"
            Layout.fillWidth: true
            implicitHeight: colunaDoCompositor.implicitHeight + 12
            color: Tema.barraDoApp
            ColumnLayout {
                id: colunaDoCompositor
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
                spacing: 6
                Faixa {
                    objectName: "mensagens-modo-nota"
                    visible: vm.modoNota
                    texto: Idioma.t("Nota interna: só a sua equipe vê. Não vai para o contato.")
                    icone: "cadeado"
                    color: Tema.escuro ? "#4A3B12" : "#FFF3C4"
                }
                Loader {
                    active: vm.citacao !== ""
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: Rectangle {
                        objectName: "mensagens-citando"
                        implicitHeight: Math.max(36, textoCitado.implicitHeight + 12)
                        radius: 8
                        color: Tema.superficieAlta
                        Rectangle { width: 3; height: parent.height; radius: 2; color: "#25D366" }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 4
                            Texto {
                                id: textoCitado
                                Layout.fillWidth: true
                                text: vm.citacao
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                tamanho: 12
                                color: Tema.sobreSuperficieVariante
                            }
                            BotaoDeFerramenta {
                                objectName: "mensagens-citando-fechar"
                                icone: "fechar"
                                dica: Idioma.t("Não citar")
                                Accessible.name: Idioma.t("Não citar")
                                onClicked: vm.cancelarCitacao()
                            }
                        }
                    }
                }
                Loader {
                    active: vm.sugestoes.length > 0 && !vm.modoNota
                    visible: active
                    Layout.fillWidth: true
                    sourceComponent: ListView {
                        objectName: "mensagens-sugestoes"
                        implicitHeight: 34
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        model: vm.sugestoes
                        Accessible.role: Accessible.List
                        Accessible.name: Idioma.t("Sugestões de resposta")
                        delegate: Botao {
                            required property string modelData
                            required property int index
                            objectName: "mensagens-sugestao-" + index
                            width: Math.min(260, implicitWidth)
                            icone: "brilho"
                            text: modelData.replace(/\s+/g, " ")
                            Accessible.name: modelData
                            onClicked: {
                                campo.text = modelData
                                campo.cursorPosition = campo.text.length
                                vm.digitou("")
                                campo.forceActiveFocus()
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    BotaoDeFerramenta {
                        objectName: "mensagens-cancelar-nota"
                        visible: vm.modoNota
                        icone: "fechar"
                        dica: Idioma.t("Cancelar nota")
                        Accessible.name: Idioma.t("Cancelar nota")
                        onClicked: vm.modoNota = false
                    }
                    BotaoDeFerramenta {
                        objectName: "mensagens-sugerir"
                        visible: !vm.modoNota
                        enabled: !vm.sugerindo && !vm.gravando
                        // While it thinks: the ellipsis in place of the spark.
                        text: vm.sugerindo ? "…" : ""
                        icone: vm.sugerindo ? "" : "brilho"
                        dica: Idioma.t("Sugerir resposta")
                        Accessible.name: Idioma.t("Sugerir resposta")
                        onClicked: vm.sugerir()
                    }
                    BotaoDeFerramenta {
                        objectName: "mensagens-anexar"
                        visible: !vm.modoNota
                        enabled: !vm.enviando && !vm.gravando
                        icone: "clipe"
                        dica: Idioma.t("Anexar")
                        Accessible.name: Idioma.t("Anexar")
                        onClicked: vm.anexar()
                    }
                    // ---- the recording strip, in place of the field ----
                    Rectangle {
                        objectName: "mensagens-gravando"
                        visible: vm.gravando
                        Layout.fillWidth: true
                        implicitHeight: 40
                        radius: 18
                        color: Tema.superficieAlta
                        Accessible.role: Accessible.Grouping
                        Accessible.name: Idioma.t("Gravando") + " " + vm.relogio
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 4
                            spacing: 8
                            Rectangle { implicitWidth: 10; implicitHeight: 10; radius: 5; color: "#E53935"; Accessible.ignored: true }
                            Texto {
                                objectName: "mensagens-relogio"
                                Layout.fillWidth: true
                                text: Idioma.t("Gravando") + " " + vm.relogio
                                Accessible.role: Accessible.Clock
                            }
                            Botao {
                                objectName: "mensagens-gravando-cancelar"
                                flat: true
                                text: Idioma.t("Cancelar")
                                onClicked: vm.cancelarGravacao()
                            }
                        }
                    }
                    Rectangle {
                        visible: !vm.gravando
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(6 * 20 + 16, Math.max(40, campo.implicitHeight))
                        radius: 18
                        color: vm.modoNota ? (Tema.escuro ? "#4A3B12" : "#FFF3C4") : Tema.superficieAlta
                        BotaoDeFerramenta {
                            id: botaoEmoji
                            objectName: "mensagens-emoji"
                            anchors.left: parent.left
                            anchors.leftMargin: 2
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: (40 - height) / 2
                            text: "☺"
                            dica: Idioma.t("Emoji")
                            Accessible.name: Idioma.t("Emoji")
                            onClicked: vista.abrirEmoji()
                        }
                    AreaDeRolagem {
                        anchors.fill: parent
                        anchors.leftMargin: botaoEmoji.width + 2
                        AreaDeTexto {
                            id: campo
                            objectName: "mensagens-campo"
                            property Item anelDoFoco: campo
                            placeholderText: vm.modoNota ? Idioma.t("Nota para a equipe") : Idioma.t("Mensagem")
                            Accessible.name: placeholderText
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(14)
                            color: Tema.sobreSuperficie
                            placeholderTextColor: Tema.sobreSuperficieVariante
                            // Kept while the emoji sheet has the focus: the emoji goes in its place.
                            persistentSelection: true
                            background: null
                            onTextChanged: vm.digitou(text)
                            Keys.onReturnPressed: (evento) => {
                                if (evento.modifiers === Qt.NoModifier) { vista.enviar(); evento.accepted = true }
                                else evento.accepted = false
                            }
                            Keys.onEnterPressed: (evento) => {
                                if (evento.modifiers === Qt.KeypadModifier || evento.modifiers === Qt.NoModifier) { vista.enviar(); evento.accepted = true }
                                else evento.accepted = false
                            }
                        }
                    }
                    }
                    BotaoRedondo {
                        objectName: "mensagens-microfone"
                        visible: campo.text.trim() === "" && !vm.modoNota
                        enabled: !vm.enviando
                        icone: vm.gravando ? "enviar" : "microfone"
                        readonly property string dica: vm.gravando ? Idioma.t("Enviar áudio") : Idioma.t("Gravar áudio")
                        Accessible.name: dica
                        ToolTip.visible: hovered
                        ToolTip.text: dica
                        palette.button: "#25D366"
                        palette.buttonText: "white"
                        onClicked: vm.alternarGravacao()
                    }
                    BotaoRedondo {
                        objectName: "mensagens-enviar"
                        visible: campo.text.trim() !== "" || vm.modoNota
                        enabled: !vm.enviando && campo.text.trim() !== ""
                        icone: "enviar"
                        Accessible.name: Idioma.t("Enviar")
                        ToolTip.visible: hovered
                        ToolTip.text: Idioma.t("Enviar")
                        palette.button: vm.modoNota ? "#B45309" : "#25D366"
                        palette.buttonText: "white"
                        onClicked: vista.enviar()
                    }
                }
            }
        }
    }

    // One menu for every bubble: "Responder" and "Copiar" of the one asked.
    SobDemanda {
        id: menuDoBalao
        sourceComponent: MenuDoMensageiro {
            objectName: "mensagens-menu-do-balao"
            parent: vista
            property string alvo: ""
            property string texto: ""
            // Closed by Escape or "Copiar", the focus goes back to the message.
            property Item origem: null
            function devolverFoco() {
                const foco = vista.Window.activeFocusItem
                if (origem && origem.visible && (!foco || foco === vista.Window.contentItem || !foco.visible)) origem.forceActiveFocus()
            }
            onClosed: Qt.callLater(devolverFoco) // qmllint disable type
            onEscolhido: (valor) => {
                if (valor === "responder") vm.responder(alvo)
                else if (valor === "copiar") vm.copiar(texto)
            }
        }
    }

    // Asked only when someone else is answering.
    SobDemanda {
        id: confirmar
        sourceComponent: DialogoVexora {
            id: pergunta
            objectName: "mensagens-alguem-respondendo"
            title: Idioma.t("Alguém já está respondendo")
            anchors.centerIn: Overlay.overlay
            width: Math.min(420, vista.width - 32)
            focoInicial: cancelarEnvio
            // Escape dismisses it, which answers no.
            closePolicy: Popup.CloseOnEscape
            property string nome: ""
            function abrir(n) { nome = n; open() }
            Texto {
                width: parent ? parent.width : 0
                wrapMode: Text.Wrap
                text: Idioma.t("{nome} está respondendo esta conversa agora. Enviar mesmo assim?").replace("{nome}", pergunta.nome)
            }
            footer: DialogButtonBox {
                Botao { id: cancelarEnvio; objectName: "mensagens-respondendo-cancelar"; text: Idioma.t("Cancelar"); onClicked: pergunta.close() }
                Botao {
                    objectName: "mensagens-respondendo-enviar"
                    text: Idioma.t("Enviar")
                    highlighted: true
                    onClicked: { pergunta.close(); vm.enviar(campo.text) }
                }
            }
            onRejected: close()
        }
    }

    // Built the first time a summary is asked for.
    SobDemanda {
        id: dialogoDoResumo
        sourceComponent: DialogoVexora {
            id: resumo
            objectName: "mensagens-resumo"
            title: Idioma.t("Resumo da conversa")
            anchors.centerIn: Overlay.overlay
            width: Math.min(560, vista.Window.width - 32)
            focoInicial: fecharResumo
            closePolicy: Popup.CloseOnEscape
            IndicadorDeEspera { visible: vm.resumindo; running: visible; width: parent ? parent.width : 0; height: 80 }
            AreaDeRolagem {
                visible: !vm.resumindo
                width: parent ? parent.width : 0
                height: Math.min(360, textoDoResumo.implicitHeight + 8)
                AreaDeTexto {
                    id: textoDoResumo
                    objectName: "mensagens-resumo-texto"
                    readOnly: true
                    text: vm.resumo
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    background: null
                    Accessible.name: Idioma.t("Resumo da conversa")
                }
            }
            footer: DialogButtonBox {
                Botao { id: fecharResumo; objectName: "mensagens-resumo-fechar"; text: Idioma.t("Fechar"); onClicked: resumo.close() }
            }
        }
    }

    function abrirEmoji() {
        const f = folhaDeEmoji.popup()
        f.inicio = campo.selectionStart
        f.fim = campo.selectionEnd
        f.open()
    }
    function inserirEmoji(emoji, inicio, fim) {
        const r = vm.comEmoji(campo.text, inicio, fim, emoji)
        campo.text = r.texto
        campo.cursorPosition = r.cursor
        campo.forceActiveFocus()
    }

    // The 24 emoji from the bottom of the window; one goes in place of the
    // field's selection (at the caret when none).
    SobDemanda {
        id: folhaDeEmoji
        sourceComponent: Popup {
            id: emojis
            objectName: "mensagens-folha-emoji"
            property int inicio: 0
            property int fim: 0
            parent: Overlay.overlay
            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            width: parent ? Math.min(parent.width, 420) : 420
            x: parent ? (parent.width - width) / 2 : 0
            y: parent ? parent.height - height : 0
            padding: 16
            topPadding: 22
            Overlay.modal: Rectangle { color: Tema.veu }
            NomeDoPopup { popup: emojis; nome: Idioma.t("Emoji") }
            background: Rectangle {
                color: Tema.superficie
                radius: Tema.raioDoDialogo
                Rectangle { width: 36; height: 4; radius: 2; color: Tema.contornoVariante; anchors.horizontalCenter: parent.horizontalCenter; y: 8 }
            }
            onOpened: if (grade.children.length > 0) grade.children[0].forceActiveFocus()
            contentItem: Flow { // qmllint disable deferred-property-id
                id: grade
                spacing: 4
                Repeater {
                    model: vm.emojis
                    delegate: LinhaDeBotao {
                        id: celula
                        required property var modelData
                        required property int index
                        objectName: "mensagens-emoji-" + index
                        width: 50
                        height: 50
                        Accessible.name: modelData.nome
                        background: Rectangle { radius: 10; color: celula.hovered || celula.activeFocus ? Tema.pairar : "transparent" }
                        contentItem: Label {
                            text: celula.modelData.emoji
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 26
                            Accessible.ignored: true
                        }
                        onClicked: {
                            const inicio = emojis.inicio, fim = emojis.fim
                            emojis.close()
                            vista.inserirEmoji(modelData.emoji, inicio, fim)
                        }
                    }
                }
            }
        }
    }

    // "Atribuir a alguém": whoever may receive it, and nobody.
    SobDemanda {
        id: atribuicao
        sourceComponent: DialogoVexora {
            id: escolha
            objectName: "mensagens-atribuir"
            title: Idioma.t("Atribuir a alguém")
            anchors.centerIn: Overlay.overlay
            width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 452) - 32)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            property var opcoes: []
            function abrir(lista) { opcoes = lista; open() }
            onOpened: if (listaDeOpcoes.count > 0) listaDeOpcoes.itemAtIndex(0).forceActiveFocus()
            ListView {
                id: listaDeOpcoes
                width: parent ? parent.width : 0
                implicitHeight: Math.min(count * 44, 360)
                clip: true
                model: escolha.opcoes.concat([{ id: "", rotulo: Idioma.t("Ninguém (tirar atribuição)") }])
                Accessible.role: Accessible.List
                Accessible.name: Idioma.t("Atribuir a alguém")
                delegate: LinhaDeBotao {
                    required property var modelData
                    objectName: modelData.id === "" ? "mensagens-atribuir-ninguem" : "mensagens-atribuir-" + modelData.id
                    width: ListView.view.width
                    height: 44
                    text: modelData.rotulo
                    palette.text: Tema.sobreSuperficie
                    palette.windowText: Tema.sobreSuperficie
                    Accessible.name: modelData.rotulo
                    onClicked: { escolha.close(); vm.atribuirA(modelData.id) }
                }
            }
            onRejected: close()
        }
    }

    // Built the first time a template is asked for.
    SobDemanda {
        id: folha
        sourceComponent: FolhaDeModelos {
            contaId: vista.contaId
            conversaId: vista.conversaId
            onAvisar: (texto) => vista.avisar(texto)
        }
    }
}
