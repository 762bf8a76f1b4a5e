import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// Sign-in and sign-up with e-mail and password. The password stays in its
// field, which goes with the page; it travels only in the one request.
Rectangle {
    id: pagina
    objectName: "ContaPage"
    property alias criando: estado.criando
    // For the dialogs, whose own property of that name hides the id.
    readonly property ContaPageState estadoDaTela: estado
    // Signed in: the host closes the page.
    signal concluida()
    color: Tema.fundo

    ContaPageState {
        id: estado
        onConcluida: pagina.concluida()
        onLinkMandado: confirmacao.open()
    }

    function enviar() {
        if (estado.ocupado) return
        const janela = pagina.Window.window
        if (janela && janela.activeFocusItem) janela.activeFocusItem.focus = false
        estado.enviar(nome.texto, email.texto, senha.texto, convite.texto)
    }
    // The terms and the privacy policy open inside the program.
    function abrirPaginaLegal(titulo: string, endereco: string) {
        const p = paginaLegal.popup() as PaginaLegal
        p.abrir(titulo, endereco)
    }
    SobDemanda { id: paginaLegal; sourceComponent: Component { PaginaLegal {} } }
    // The password goes with the screen.
    Component.onDestruction: senha.texto = ""

    // Focus starts on the first field of the mode.
    function focarInicio() { (estado.criando ? nome.entrada : email.entrada).forceActiveFocus() }
    Component.onCompleted: Qt.callLater(focarInicio) // qmllint disable type

    component Campo: Column {
        id: campo
        property string rotulo: ""
        property string ajuda: ""
        property string chave: ""
        property bool senha: false
        property alias texto: entrada.text
        property alias entrada: entrada
        property alias echo: entrada.echoMode
        signal confirmado()
        width: parent ? parent.width : 0
        spacing: 4
        Label { text: campo.rotulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
        CampoDeTexto {
            id: entrada
            objectName: campo.chave
            width: parent.width
            rightPadding: campo.senha ? 44 : 12
            echoMode: campo.senha ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | (campo.senha ? Qt.ImhSensitiveData : Qt.ImhEmailCharactersOnly)
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            Accessible.name: campo.rotulo
            Accessible.description: campo.ajuda
            // Read by the password field's interface: Qt hides the name above there.
            property string nomeAcessivel: campo.rotulo
            onAccepted: campo.confirmado()
            background: Rectangle { radius: 10; color: Tema.superficieAlta; border.color: entrada.activeFocus ? Tema.primaria : "transparent" }
        }
        Label { visible: campo.ajuda !== ""; width: parent.width; text: campo.ajuda; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
    }
    component LinkLegal: Text {
        id: link
        property string caminho: ""
        color: Tema.primaria
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        font.underline: true
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: abrir()
        function abrir() { pagina.abrirPaginaLegal(link.text, estado.enderecoLegal(link.caminho)) }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: link.abrir() }
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 64
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            larguraMaxima: 760
            width: rolagem.width
            y: 24
            Column {
                width: Math.min(parent.width - 48, 440)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                Text {
                    objectName: "conta-titulo"
                    text: estado.criando ? Idioma.t("Criar conta") : Idioma.t("Entrar")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(20)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    width: 56; height: 56; radius: 28
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: Tema.superficieAlta
                    Accessible.ignored: true
                    Icone { anchors.centerIn: parent; nome: "estrela"; cor: Tema.primaria; lado: 26 }
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: estado.criando ? Idioma.t("Crie sua conta Vexora. Depois é só conversar: a chave de acesso fica guardada no aparelho automaticamente.")
                                         : Idioma.t("Entre com o e-mail e a senha da sua conta Vexora.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Campo {
                    id: nome
                    visible: estado.criando
                    rotulo: Idioma.t("Seu nome")
                    chave: "conta-nome"
                    onConfirmado: email.entrada.forceActiveFocus()
                }
                Campo {
                    id: email
                    rotulo: Idioma.t("E-mail")
                    chave: "conta-email"
                    onConfirmado: senha.entrada.forceActiveFocus()
                }
                Campo {
                    id: senha
                    rotulo: Idioma.t("Senha")
                    chave: "conta-senha"
                    senha: true
                    property bool oculta: true
                    echo: oculta ? TextInput.Password : TextInput.Normal
                    ajuda: estado.criando ? Idioma.t("Pelo menos 8 caracteres.") : ""
                    onConfirmado: pagina.enviar()
                    BotaoDeFerramenta {
                        objectName: "conta-ver-senha"
                        parent: senha.entrada
                        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                        icone: senha.oculta ? "olho" : "olhoFechado"
                        dica: senha.oculta ? Idioma.t("Mostrar senha") : Idioma.t("Ocultar senha")
                        Accessible.name: dica
                        onClicked: senha.oculta = !senha.oculta
                    }
                }
                Campo {
                    id: convite
                    visible: estado.criando
                    rotulo: Idioma.t("Código ou link de quem indicou (opcional)")
                    ajuda: Idioma.t("Cole o convite. O benefício é conferido antes de criar a conta.")
                    chave: "conta-convite"
                    onConfirmado: pagina.enviar()
                }
                Rectangle {
                    objectName: "conta-erro"
                    visible: estado.erro !== ""
                    width: parent.width
                    height: textoDoErro.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: estado.erro
                    Row {
                        x: 10; y: 10
                        spacing: 8
                        Icone { nome: "aviso"; cor: Tema.erro; lado: 16 }
                        Label {
                            id: textoDoErro
                            objectName: "conta-erro-texto"
                            width: pagina.width > 0 ? Math.min(parent.parent.width - 42, 400) : 0
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: estado.erro
                            color: Tema.erro
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
                Flow {
                    visible: estado.criando
                    width: parent.width
                    spacing: 4
                    CaixaDeMarcar {
                        id: termos
                        objectName: "conta-termos"
                        enabled: !estado.ocupado
                        Accessible.name: Idioma.t("Li e aceito os") + " " + Idioma.t("Termos de Uso") + " " + Idioma.t("e a") + " " + Idioma.t("Política de Privacidade")
                        Accessible.onPressAction: toggle()
                        // The box is the one place the choice is made: a
                        // press of the row or of a screen reader flips it.
                        onCheckedChanged: estado.termosAceitos = checked
                    }
                    Label {
                        text: Idioma.t("Li e aceito os"); height: termos.height; verticalAlignment: Text.AlignVCenter
                        color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                        MouseArea { anchors.fill: parent; enabled: !estado.ocupado; onClicked: termos.toggle() }
                    }
                    LinkLegal { objectName: "conta-link-termos"; text: Idioma.t("Termos de Uso"); caminho: "/termos/"; height: termos.height; verticalAlignment: Text.AlignVCenter }
                    Label { text: Idioma.t("e a"); height: termos.height; verticalAlignment: Text.AlignVCenter; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); Accessible.ignored: true }
                    LinkLegal { objectName: "conta-link-privacidade"; text: Idioma.t("Política de Privacidade"); caminho: "/privacidade/"; height: termos.height; verticalAlignment: Text.AlignVCenter }
                    Label { text: "."; height: termos.height; verticalAlignment: Text.AlignVCenter; color: Tema.sobreSuperficie; Accessible.ignored: true }
                }
                Botao {
                    id: enviarBotao
                    objectName: "conta-enviar"
                    width: parent.width
                    height: 50
                    highlighted: true
                    enabled: !estado.ocupado
                    text: estado.criando ? Idioma.t("Criar conta") : Idioma.t("Entrar")
                    Accessible.name: estado.ocupado ? Idioma.t("Enviando…") : text
                    onClicked: pagina.enviar()
                    IndicadorDeEspera { anchors.centerIn: parent; running: estado.ocupado; visible: running; height: 28; width: 28; Accessible.ignored: true }
                }
                // "ou", then one button per provider of this device.
                Item {
                    width: parent.width
                    height: 20
                    Rectangle { anchors { left: parent.left; right: ou.left; rightMargin: 10; verticalCenter: parent.verticalCenter } height: 1; color: Tema.contornoVariante }
                    Label { id: ou; anchors.centerIn: parent; text: Idioma.t("ou"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); Accessible.ignored: true }
                    Rectangle { anchors { left: ou.right; right: parent.right; leftMargin: 10; verticalCenter: parent.verticalCenter } height: 1; color: Tema.contornoVariante }
                }
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: estado.provedores
                        BotaoLoginSocial {
                            required property string modelData
                            objectName: "conta-social-" + modelData
                            provedor: modelData
                            acao: !estado.ocupado
                            criando: estado.criando
                            onAcionado: estado.entrarSocial(modelData)
                        }
                    }
                }
                Botao {
                    objectName: "conta-alternar-modo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    flat: true
                    enabled: !estado.ocupado
                    text: estado.criando ? Idioma.t("Já tenho conta, quero entrar") : Idioma.t("Não tenho conta, quero criar")
                    onClicked: { estado.alternarModo(); pagina.focarInicio() }
                }
                Botao {
                    objectName: "conta-esqueci"
                    visible: !estado.criando
                    anchors.horizontalCenter: parent.horizontalCenter
                    flat: true
                    enabled: !estado.ocupado
                    text: Idioma.t("Esqueci minha senha")
                    onClicked: {
                        emailDoEsqueci.text = email.texto.trim()
                        esqueciDialogo.open()
                    }
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Idioma.t("Sua senha vai direto para o servidor da conta e não fica guardada aqui. O que fica é a chave de acesso, guardada no cofre criptografado do sistema.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    DialogoVexora {
        id: esqueciDialogo
        objectName: "conta-esqueci-dialogo"
        title: Idioma.t("Esqueci minha senha")
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, pagina.width - 32)
        focoInicial: emailDoEsqueci
        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: Idioma.t("Diga o e-mail da conta — ou o seu e-mail de recuperação, se você cadastrou um. Mandamos um link para criar uma senha nova.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            CampoDeTexto {
                id: emailDoEsqueci
                objectName: "conta-esqueci-email"
                width: parent.width
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                Accessible.name: Idioma.t("E-mail")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Botao { objectName: "conta-esqueci-cancelar"; text: Idioma.t("Cancelar"); onClicked: esqueciDialogo.close() }
                Botao {
                    objectName: "conta-esqueci-mandar"
                    highlighted: true
                    text: Idioma.t("Mandar link")
                    onClicked: {
                        const endereco = emailDoEsqueci.text.trim()
                        esqueciDialogo.close()
                        if (endereco !== "") estado.esqueci(endereco)
                    }
                }
            }
        }
    }
    // The social flow's two dialogs: built when first asked for.
    Connections {
        target: estado
        function onPedirTermos() { (termosSociais.popup() as DialogoDosTermos).abrir() }
        function onPedirProva() { (provaSocial.popup() as ProvaDeDono).abrir() }
        function onDialogoEncerrado() {
            if (termosSociais.item) (termosSociais.item as DialogoDosTermos).close()
            if (provaSocial.item) (provaSocial.item as ProvaDeDono).close()
        }
    }
    SobDemanda {
        id: termosSociais
        sourceComponent: Component {
            DialogoDosTermos {
                estado: pagina.estadoDaTela
                anchors.centerIn: Overlay.overlay
                width: Math.min(460, pagina.width - 32)
            }
        }
    }
    SobDemanda {
        id: provaSocial
        sourceComponent: Component {
            ProvaDeDono {
                estado: pagina.estadoDaTela
                anchors.centerIn: Overlay.overlay
                width: Math.min(460, pagina.width - 32)
            }
        }
    }
    DialogoVexora {
        id: confirmacao
        objectName: "conta-confira-dialogo"
        title: Idioma.t("Confira seu e-mail")
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, pagina.width - 32)
        focoInicial: entendi
        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: Idioma.t("Se existir uma conta com esse endereço, o link para criar uma senha nova já está a caminho. Ele vale por 2 horas.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Botao { id: entendi; objectName: "conta-entendi"; anchors.right: parent.right; highlighted: true; text: Idioma.t("Entendi"); onClicked: confirmacao.close() }
        }
    }
}
