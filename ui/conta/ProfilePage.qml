import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// The person's own account: who is signed in (or local mode), this
// computer's numbers, activity, usage, the key, Google Workspace and the
// way out. Inside the settings the hub gives the bar (`embutida`); on its
// own the page brings one. Pages it opens stack over it and give the focus
// back when they close.
Rectangle {
    id: pagina
    objectName: "ProfilePage"
    property bool embutida: false
    color: Tema.fundo

    ProfilePageState {
        id: vm
        onBarra: (texto) => barraDoPerfil.mostrar(texto)
        // The floating bar says it; the window goes back to its first page.
        onExcluida: { pilha.pop(null); pagina._focos = [] }
    }
    Component.onCompleted: vm.iniciar()
    readonly property bool largo: pagina.width >= 900

    function abrir(titulo: string, fonte: string): SubPagina {
        const janela = pagina.Window.window
        const foco = janela ? janela.activeFocusItem : null
        _focos.push(foco)
        const p = pilha.push(subPagina, { titulo: titulo, fonte: fonte }) as SubPagina
        if (p) p.focar()
        return p
    }
    // The controls that opened each page above the profile, in order.
    property var _focos: []
    function voltar() {
        if (pilha.depth <= 1) return
        const recarrega = pilha.currentItem.objectName === "perfil-sub-creditos"
        const foco = _focos.pop()
        pilha.pop()
        if (recarrega) vm.carregar()
        if (foco) foco.forceActiveFocus()
    }
    function abrirConta(criando: bool) { vm.abrirConta(criando) }
    function abrirProvedor(presetId: string) {
        const p = abrir(Idioma.t("Provedores"), "qrc:/qt/qml/Vexora/Conta/PaginaDoProvedor.qml")
        const tela = p ? p.item as PaginaDoProvedor : null
        if (!tela) return
        tela.presetId = presetId
        tela.abrir()
    }

    Component { id: subPagina; SubPagina {} }
    component SubPagina: Rectangle {
            id: sub
            property string titulo: ""
            property string fonte: ""
            objectName: fonte.indexOf("CreditosPage") >= 0 ? "perfil-sub-creditos" : "perfil-sub"
            property alias item: carga.item
            color: Tema.fundo
            Keys.onEscapePressed: pagina.voltar()
            function focar() { voltarSub.forceActiveFocus() }
            Rectangle {
                id: barraSub
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 48
                color: Tema.barraDoApp
                BotaoDeFerramenta {
                    id: voltarSub
                    objectName: "perfil-sub-voltar"
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    icone: "voltar"
                    dica: Idioma.t("Voltar")
                    Accessible.name: Idioma.t("Voltar")
                    onClicked: pagina.voltar()
                }
                Text {
                    anchors { left: voltarSub.right; leftMargin: 8; right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
                    text: sub.titulo
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(16)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            Loader {
                id: carga
                anchors { left: parent.left; right: parent.right; top: barraSub.bottom; bottom: parent.bottom }
                source: sub.fonte
            }
            Connections {
                target: carga.item
                ignoreUnknownSignals: true
                function onFechar() { pagina.voltar() }
            }
    }

    // Parts of the cards.
    component Cartao: Rectangle {
        id: cartao
        default property alias conteudo: coluna.data
        property color tinta: Tema.superficie
        width: parent ? parent.width : 0
        implicitHeight: coluna.implicitHeight + 32
        height: implicitHeight
        radius: 14
        color: tinta
        border.color: Tema.contornoVariante
        Column { id: coluna; x: 16; y: 16; width: cartao.width - 32; spacing: 10 }
    }
    component Titulo: Text {
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(15)
        font.weight: Font.Bold
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Texto: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Numero: Rectangle {
        id: numero
        property string rotulo: ""
        property string valor: "0"
        Layout.fillWidth: true
        implicitHeight: 64
        radius: 10
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.07)
        Accessible.role: Accessible.StaticText
        Accessible.name: valor + " " + rotulo
        Column {
            anchors.centerIn: parent
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: numero.valor; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(20); font.weight: Font.Bold; Accessible.ignored: true }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: numero.rotulo; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
        }
    }
    component Selo: Label {
        leftPadding: 8; rightPadding: 8; topPadding: 2; bottomPadding: 2
        color: "#2DD4BF"
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11.5)
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
        background: Rectangle { radius: height / 2; color: Qt.rgba(0.176, 0.831, 0.749, 0.16) }
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Entrada: LinhaDeBotao {
        id: entrada
        property string titulo: ""
        property string subtitulo: ""
        width: parent ? parent.width : 0
        height: 60
        Accessible.name: titulo
        Accessible.description: subtitulo
        background: Rectangle { radius: 12; color: entrada.down ? Tema.foco : entrada.hovered ? Tema.pairar : Tema.superficie; border.color: Tema.contornoVariante }
        contentItem: Row {
            spacing: 12
            Item { anchors.verticalCenter: parent.verticalCenter; width: 22; height: 22; Icone { anchors.centerIn: parent; nome: entrada.icone; cor: Tema.primaria } }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: entrada.width - 80
                Label { width: parent.width; text: entrada.titulo; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.DemiBold; Accessible.ignored: true }
                Label { width: parent.width; visible: text !== ""; text: entrada.subtitulo; elide: Text.ElideRight; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
            }
            Label { anchors.verticalCenter: parent.verticalCenter; text: "\u203A"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(20); Accessible.ignored: true }
        }
    }
    component Lista: Flickable {
        id: lista
        default property alias conteudo: colunaDaLista.data
        contentHeight: colunaDaLista.implicitHeight + 32
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column { id: colunaDaLista; x: 0; y: 16; width: lista.width; spacing: 12 }
    }

    StackView {
        id: pilha
        anchors.fill: parent
        clip: true
        // Pages change at once: a half-slid page is neither here nor there.
        pushEnter: null
        pushExit: null
        popEnter: null
        popExit: null
        initialItem: Item {
            id: corpo
            enabled: pilha.depth === 1
            Rectangle {
                id: barraPropria
                visible: !pagina.embutida
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: visible ? 56 : 0
                color: "transparent"
                Text {
                    objectName: "perfil-titulo"
                    anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                    text: Idioma.t("Perfil")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(19)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            Miolo {
                id: miolo
                larguraMaxima: 860
                anchors { left: parent.left; right: parent.right; top: barraPropria.bottom; bottom: parent.bottom; leftMargin: 24; rightMargin: 24 }
                ColumnLayout {
                    width: parent.width
                    height: miolo.height
                    spacing: 12
                    // The header.
                    Item {
                        objectName: "perfil-cabecalho"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        implicitHeight: Math.max(avatar.height, identidade.implicitHeight)
                        Accessible.role: Accessible.Grouping
                        Accessible.name: Idioma.t("Identidade da conta")
                        Rectangle {
                            id: avatar
                            objectName: "perfil-foto"
                            width: pagina.largo ? 72 : 56
                            height: width
                            radius: width / 2
                            color: "#BFDBFE"
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: Idioma.t("Trocar foto")
                            Accessible.onPressAction: vm.trocarFoto()
                            Keys.onReturnPressed: vm.trocarFoto()
                            Keys.onEnterPressed: vm.trocarFoto()
                            Keys.onSpacePressed: vm.trocarFoto()
                            AvatarUsuario { anchors.fill: parent; tamanho: avatar.width; nome: vm.nome; foto: vm.foto }
                            Rectangle {
                                width: 22; height: 22; radius: 11
                                anchors { right: parent.right; bottom: parent.bottom }
                                color: Tema.superficie
                                border.color: Tema.contornoVariante
                                Icone { anchors.centerIn: parent; nome: "imagem"; cor: Tema.sobreSuperficieVariante; lado: 12 }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: vm.trocarFoto() }
                            ToolTip.visible: fotoHover.hovered
                            ToolTip.text: Idioma.t("Trocar foto")
                            HoverHandler { id: fotoHover }
                        }
                        Column {
                            id: identidade
                            anchors { left: avatar.right; leftMargin: 16; right: editar.left; rightMargin: 12; verticalCenter: avatar.verticalCenter }
                            spacing: 4
                            Label { objectName: "perfil-nome"; width: parent.width; text: vm.nome; elide: Text.ElideRight; maximumLineCount: 1; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(pagina.largo ? 21 : 18); font.weight: Font.Bold; Accessible.role: Accessible.StaticText; Accessible.name: text }
                            Label { objectName: "perfil-email"; width: parent.width; text: vm.email; elide: Text.ElideRight; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); Accessible.role: Accessible.StaticText; Accessible.name: text }
                            Row {
                                visible: vm.contaCarregada
                                spacing: 6
                                Selo { objectName: "perfil-plano"; visible: vm.plano !== ""; text: vm.plano }
                                Selo { visible: vm.aoVivo; text: Idioma.t("ao vivo") }
                            }
                        }
                        Botao {
                            id: editar
                            objectName: "perfil-editar-nome"
                            width: pagina.largo ? implicitWidth : 44
                            anchors { right: parent.right; verticalCenter: avatar.verticalCenter }
                            icone: "lapis"
                            text: pagina.largo ? Idioma.t("Editar nome") : ""
                            Accessible.name: Idioma.t("Editar nome")
                            ToolTip.visible: !pagina.largo && hovered
                            ToolTip.text: Idioma.t("Editar nome")
                            onClicked: {
                                const d = dialogoDoNome.popup()
                                d.texto = vm.nomeLocal
                                d.open()
                            }
                        }
                    }
                    BarraDeAbas {
                        id: abas
                        objectName: "perfil-abas"
                        Layout.fillWidth: true
                        Accessible.role: Accessible.PageTabList
                        AbaVexora { objectName: "perfil-aba-conta"; text: Idioma.t("Conta") }
                        AbaVexora { objectName: "perfil-aba-plano"; text: Idioma.t("Plano") }
                        AbaVexora { objectName: "perfil-aba-seguranca"; text: Idioma.t("Segurança") }
                    }
                    StackLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: abas.currentIndex
                        // "Conta"
                        Lista {
                            objectName: "perfil-conta"
                            Cartao {
                                objectName: "perfil-cartao-local"
                                visible: !vm.entrou
                                tinta: Qt.rgba(0.145, 0.388, 0.922, 0.10)
                                border.color: Qt.rgba(0.145, 0.388, 0.922, 0.40)
                                Titulo { text: Idioma.t("Modo local") }
                                Texto { text: Idioma.t("Você está usando o app sem conta: tudo fica só neste aparelho. Conectando uma chave do Vexora, o app passa a baixar e enviar seu histórico do Vexora na web.") }
                                Flow {
                                    width: parent.width
                                    spacing: 8
                                    Botao { objectName: "perfil-criar-conta"; highlighted: true; text: Idioma.t("Criar conta"); onClicked: pagina.abrirConta(true) }
                                    Botao { objectName: "perfil-entrar"; text: Idioma.t("Entrar"); onClicked: pagina.abrirConta(false) }
                                    Botao { objectName: "perfil-usar-chave"; flat: true; icone: "chave"; text: Idioma.t("Usar minha chave"); Accessible.name: Idioma.t("Usar minha chave"); onClicked: pagina.abrirProvedor("vexora") }
                                }
                            }
                            Cartao {
                                objectName: "perfil-cartao-sync"
                                visible: vm.entrou
                                Titulo { width: parent.width; elide: Text.ElideRight; text: vm.syncTitulo }
                                Texto { text: Idioma.t("Traz para cá as conversas que você tem no Vexora na web. O que você conversar aqui também aparece lá.") }
                                Texto { objectName: "perfil-ultima-sinc"; text: vm.syncUltima }
                                Row {
                                    visible: vm.sincronizando
                                    spacing: 8
                                    IndicadorDeEspera { width: 18; height: 18; running: parent.visible; Accessible.ignored: true }
                                    Texto { width: implicitWidth; text: Idioma.t("Baixando") + "..." }
                                }
                                Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                                Flow {
                                    width: parent.width
                                    spacing: 8
                                    Botao { objectName: "perfil-sair"; flat: true; icone: "sair"; text: Idioma.t("Sair da conta"); Accessible.name: Idioma.t("Sair da conta"); onClicked: (perguntaDeSair.popup() as DialogoVexora).open() }
                                    Botao { objectName: "perfil-excluir"; flat: true; perigo: true; text: Idioma.t("Excluir minha conta"); onClicked: pagina.abrirExclusao() }
                                }
                            }
                            Text { text: Idioma.t("NESTE APARELHO"); color: Tema.primaria; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); font.weight: Font.DemiBold; font.letterSpacing: 1.2; Accessible.role: Accessible.Heading; Accessible.name: text }
                            RowLayout {
                                width: parent.width
                                spacing: 8
                                Numero { objectName: "perfil-num-conversas"; rotulo: Idioma.t("conversas"); valor: String(vm.conversas) }
                                Numero { objectName: "perfil-num-mensagens"; rotulo: Idioma.t("mensagens"); valor: String(vm.mensagens) }
                                Numero { objectName: "perfil-num-sincronizadas"; rotulo: Idioma.t("sincronizadas"); valor: String(vm.sincronizadas) }
                            }
                            Cartao {
                                objectName: "perfil-cartao-atividade"
                                visible: vm.entrou && vm.temAtividade
                                Item {
                                    width: parent.width
                                    height: 24
                                    Titulo { text: "\u2665 " + Idioma.t("Sua atividade") }
                                    Row {
                                        anchors.right: parent.right
                                        spacing: 6
                                        Rectangle { width: 8; height: 8; radius: 4; color: "#16A34A"; anchors.verticalCenter: parent.verticalCenter }
                                        Label { text: vm.online ? Idioma.t("online") : Idioma.t("offline"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.role: Accessible.StaticText; Accessible.name: text }
                                    }
                                }
                                RowLayout {
                                    width: parent.width
                                    spacing: 8
                                    Numero { rotulo: Idioma.t("tempo online"); valor: vm.tempoOnline }
                                    Numero { rotulo: Idioma.t("tokens hoje"); valor: vm.tokensHoje }
                                    Numero { rotulo: Idioma.t("aparelhos online"); valor: vm.aparelhosOnline }
                                }
                                Texto { visible: vm.modelos !== ""; color: Tema.sobreSuperficie; text: Idioma.t("Modelos mais usados") + ": " + vm.modelos }
                                Texto { visible: vm.linguagens !== ""; text: Idioma.t("Linguagens") + ": " + vm.linguagens }
                            }
                            Entrada {
                                objectName: "perfil-memoria"
                                titulo: Idioma.t("Memória"); subtitulo: vm.subtituloDaMemoria; icone: "pilha"
                                onClicked: pagina.abrir(Idioma.t("Memória"), "qrc:/qt/qml/Vexora/Config/MemoriaPage.qml")
                            }
                            Entrada {
                                objectName: "perfil-provedores"
                                titulo: Idioma.t("Provedores"); subtitulo: vm.subtituloDosProvedores; icone: "nuvem"
                                onClicked: pagina.abrirProvedor("")
                            }
                        }
                        // "Plano"
                        Lista {
                            objectName: "perfil-plano-lista"
                            Cartao {
                                objectName: "perfil-cartao-uso"
                                visible: vm.contaCarregada
                                Item {
                                    width: parent.width
                                    height: 24
                                    Titulo { text: Idioma.t("Seu uso") }
                                    BotaoDeFerramenta {
                                        id: verUso
                                        objectName: "perfil-ver-uso"
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        icone: "abrirFora"
                                        dica: Idioma.t("Ver detalhe")
                                        Accessible.name: Idioma.t("Ver detalhe")
                                        onClicked: pagina.abrir(Idioma.t("Uso e limites"), "qrc:/qt/qml/Vexora/Conta/UsoPage.qml")
                                    }
                                    Label { anchors.right: verUso.left; anchors.rightMargin: 4; anchors.verticalCenter: parent.verticalCenter; text: vm.planoDoUso; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.role: Accessible.StaticText; Accessible.name: text }
                                }
                                Texto { objectName: "perfil-ilimitado"; visible: vm.ilimitado !== ""; color: "#2DD4BF"; text: "\u221E " + vm.ilimitado }
                                Repeater {
                                    model: vm.barras
                                    delegate: Column {
                                        id: barraDeUso
                                        required property var modelData
                                        width: parent.width
                                        spacing: 4
                                        Accessible.role: Accessible.ProgressBar
                                        Accessible.name: modelData.rotulo + " " + modelData.porcento
                                        Item {
                                            width: parent.width
                                            height: 18
                                            Label { width: parent.width - 60; text: barraDeUso.modelData.rotulo; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); Accessible.ignored: true }
                                            Label { anchors.right: parent.right; text: barraDeUso.modelData.porcento; color: barraDeUso.modelData.aviso ? Tema.erro : Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); Accessible.ignored: true }
                                        }
                                        Rectangle {
                                            width: parent.width; height: 7; radius: 3.5
                                            color: Tema.superficieAlta
                                            Rectangle { width: parent.width * barraDeUso.modelData.fracao; height: parent.height; radius: 3.5; color: barraDeUso.modelData.aviso ? Tema.erro : Tema.primaria }
                                        }
                                        Label { text: barraDeUso.modelData.linha; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
                                    }
                                }
                            }
                            Entrada {
                                objectName: "perfil-creditos"
                                titulo: Idioma.t("Créditos"); subtitulo: Idioma.t("Saldo para continuar quando a cota do plano acabar"); icone: "ingresso"
                                onClicked: pagina.abrir(Idioma.t("Créditos"), "qrc:/qt/qml/Vexora/Conta/CreditosPage.qml")
                            }
                        }
                        // "Segurança"
                        Lista {
                            objectName: "perfil-seguranca"
                            Cartao {
                                objectName: "perfil-cartao-chave"
                                visible: vm.entrou && vm.temChave
                                Titulo { text: Idioma.t("Sua chave de acesso") }
                                Texto { text: Idioma.t("A mesma chave vale em qualquer app compatível com OpenAI. Não precisa entrar no Vexora na web para pegar.") }
                                Item {
                                    width: parent.width
                                    height: 36
                                    TextEdit {
                                        objectName: "perfil-chave"
                                        anchors { left: parent.left; right: mostrar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                        readOnly: true
                                        selectByMouse: true
                                        activeFocusOnTab: false
                                        text: vm.chaveVista
                                        wrapMode: TextEdit.NoWrap
                                        clip: true
                                        color: Tema.sobreSuperficie
                                        font.family: "monospace"
                                        font.pixelSize: Tema.tamanho(12.5)
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: vm.chaveMostrada ? Idioma.t("Sua chave de acesso") : Idioma.t("Chave escondida")
                                    }
                                    BotaoDeFerramenta {
                                        id: mostrar
                                        objectName: "perfil-chave-mostrar"
                                        anchors { right: copiar.left; verticalCenter: parent.verticalCenter }
                                        icone: vm.chaveMostrada ? "olhoFechado" : "olho"
                                        dica: vm.chaveMostrada ? Idioma.t("Esconder") : Idioma.t("Mostrar")
                                        Accessible.name: dica
                                        onClicked: vm.alternarChave()
                                    }
                                    BotaoDeFerramenta {
                                        id: copiar
                                        objectName: "perfil-chave-copiar"
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        icone: "copiar"
                                        dica: Idioma.t("Copiar")
                                        Accessible.name: dica
                                        onClicked: vm.copiarChave()
                                    }
                                }
                            }
                            Cartao {
                                objectName: "perfil-cartao-logins"
                                visible: vm.entrou
                                Titulo { text: Idioma.t("Contas conectadas") }
                                Texto { text: Idioma.t("Use suas próprias contas e escolha mais de uma forma de entrar.") }
                                Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                                Item {
                                    width: parent.width
                                    height: 44
                                    Column {
                                        anchors { left: parent.left; right: acaoGoogle.left; verticalCenter: parent.verticalCenter }
                                        Label { text: "G  " + Idioma.t("Google Workspace"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.DemiBold; Accessible.role: Accessible.StaticText; Accessible.name: Idioma.t("Google Workspace") }
                                        Label { objectName: "perfil-google-email"; width: parent.width; elide: Text.ElideRight; textFormat: Text.PlainText; text: vm.googleEmail !== "" ? vm.googleEmail : Idioma.t("Desconectado"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.role: Accessible.StaticText; Accessible.name: text }
                                    }
                                    Item {
                                        id: acaoGoogle
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        width: botaoGoogle.implicitWidth
                                        height: botaoGoogle.implicitHeight
                                        IndicadorDeEspera { anchors.centerIn: parent; width: 22; height: 22; visible: vm.googleOcupado; running: visible; Accessible.name: Idioma.t("Carregando") }
                                        Botao {
                                            id: botaoGoogle
                                            objectName: "perfil-google"
                                            visible: !vm.googleOcupado
                                            flat: true
                                            text: vm.googleEmail === "" ? Idioma.t("Conectar") : Idioma.t("Desconectar")
                                            onClicked: {
                                                if (vm.googleEmail === "") vm.ligarGoogle()
                                                else (perguntaDoGoogle.popup() as DialogoVexora).open()
                                            }
                                        }
                                    }
                                }
                                Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                                // Built anew when the account-linked profile changes.
                                Loader {
                                    width: parent.width
                                    active: vm.entrou
                                    property string chaveDoPainel: "logins-" + vm.idDaContaLigada
                                    onChaveDoPainelChanged: if (active) { active = false; active = Qt.binding(() => vm.entrou) }
                                    sourceComponent: Component { LoginsVinculados {} }
                                }
                            }
                            Entrada {
                                objectName: "perfil-recuperacao"
                                visible: vm.entrou && vm.contaCarregada
                                titulo: Idioma.t("E-mail de recuperação"); subtitulo: Idioma.t("Como voltar para a sua conta se perder a senha"); icone: "mensagens"
                                onClicked: pagina.abrir(Idioma.t("E-mail de recuperação"), "qrc:/qt/qml/Vexora/Conta/RecuperacaoPage.qml")
                            }
                            Entrada {
                                objectName: "perfil-aparelhos"
                                visible: vm.entrou && vm.contaCarregada
                                titulo: Idioma.t("Aparelhos"); subtitulo: vm.subtituloDosAparelhos; icone: "aparelhos"
                                onClicked: pagina.abrir(Idioma.t("Aparelhos"), "qrc:/qt/qml/Vexora/Config/SessoesPage.qml")
                            }
                            Cartao {
                                objectName: "perfil-onde-ficam"
                                Titulo { text: Idioma.t("Onde ficam seus dados") }
                                Texto { text: vm.privacidade }
                            }
                        }
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barraDoPerfil
        objectName: "perfil-barra"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        z: 10
    }

    function abrirExclusao() {
        const d = dialogoDeExcluir.popup() as ExcluirContaDialogo
        d.abrir()
    }
    SobDemanda { id: dialogoDeExcluir; sourceComponent: Component { ExcluirContaDialogo { onExcluida: vm.contaExcluida() } } }
    SobDemanda {
        id: dialogoDoNome
        sourceComponent: Component {
            DialogoVexora {
                id: d
                objectName: "perfil-nome-dialogo"
                property alias texto: campo.text
                title: Idioma.t("Como quer ser chamado?")
                anchors.centerIn: Overlay.overlay
                width: Math.min(420, pagina.width - 32)
                focoInicial: campo
                Column {
                    width: parent.width
                    spacing: 12
                    CampoDeTexto {
                        id: campo
                        objectName: "perfil-nome-campo"
                        width: parent.width
                        Accessible.name: Idioma.t("Como quer ser chamado?")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        onAccepted: { d.close(); vm.editarNome(text) }
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Botao { objectName: "perfil-nome-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
                        Botao { objectName: "perfil-nome-salvar"; highlighted: true; text: Idioma.t("Salvar"); onClicked: { d.close(); vm.editarNome(campo.text) } }
                    }
                }
            }
        }
    }
    SobDemanda {
        id: perguntaDeSair
        sourceComponent: Component {
            DialogoVexora {
                id: d
                objectName: "perfil-sair-dialogo"
                title: Idioma.t("Sair da conta?")
                anchors.centerIn: Overlay.overlay
                width: Math.min(440, pagina.width - 32)
                focoInicial: ficar
                Column {
                    width: parent.width
                    spacing: 12
                    Label { width: parent.width; wrapMode: Text.Wrap; text: Idioma.t("A chave é apagada deste aparelho. As conversas já baixadas continuam aqui, e nada é apagado no servidor."); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); Accessible.role: Accessible.StaticText; Accessible.name: text }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Botao { id: ficar; objectName: "perfil-sair-ficar"; text: Idioma.t("Ficar"); onClicked: d.close() }
                        Botao { objectName: "perfil-sair-sim"; highlighted: true; text: Idioma.t("Sair"); onClicked: { d.close(); vm.sair() } }
                    }
                }
            }
        }
    }
    SobDemanda {
        id: perguntaDoGoogle
        sourceComponent: Component {
            DialogoVexora {
                id: d
                objectName: "perfil-google-dialogo"
                title: Idioma.t("Desconectar o Google?")
                anchors.centerIn: Overlay.overlay
                width: Math.min(440, pagina.width - 32)
                focoInicial: cancelar
                Column {
                    width: parent.width
                    spacing: 12
                    Label { width: parent.width; wrapMode: Text.Wrap; text: Idioma.t("O Vexora perde o acesso ao que você tinha autorizado. Sua conta do Vexora e suas conversas não mudam."); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); Accessible.role: Accessible.StaticText; Accessible.name: text }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Botao { id: cancelar; text: Idioma.t("Cancelar"); onClicked: d.close() }
                        Botao { objectName: "perfil-google-desconectar"; highlighted: true; text: Idioma.t("Desconectar"); onClicked: { d.close(); vm.desligarGoogle() } }
                    }
                }
            }
        }
    }
}
