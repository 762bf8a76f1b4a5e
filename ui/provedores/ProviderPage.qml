import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Provedores

// A provider profile's form: name, address and key, the default model with
// its sheet, the models that show in pickers, the behaviour switches and the
// limits; "Testar" lists the models with the key typed, "Salvar" stores the
// profile with its key and closes the page. Both wait for the stored key's
// read: an early save would store the empty field in its place.
Rectangle {
    id: pagina
    objectName: "ProviderPage"
    property string presetId: ""
    property string perfilId: ""
    signal fechar()
    signal salvo(string id)
    signal removido()
    color: Tema.fundo
    readonly property bool largo: Tela.ehLargo(width)

    ProviderPageState {
        id: estado
        onSalvo: (id) => pagina.salvo(id)
        onRemovido: pagina.removido()
        onAvisoPassageiro: (t) => barraPassageira.mostrar(t)
        onAbrirFolhaDeModelos: folhaDeModelos.open()
        onAbrirFolhaDeVisiveis: folhaDeVisiveis.open()
        onAbrirInstalacao: (id, nome) => dialogoDeInstalacao.abrir(id, nome)
    }
    readonly property ProviderPageState estado: estado
    // Fills the form for `perfilId`, or for `presetId` when there is no profile.
    function abrir() {
        if (perfilId !== "") estado.iniciarComPerfil(perfilId)
        else estado.iniciarComPreset(presetId)
        if (!estado.contaOficial) campoChave.entrada.forceActiveFocus()
    }
    Component.onCompleted: if (visible) abrir()

    Rectangle {
        id: barra
        width: parent.width
        height: 52
        color: Tema.superficie
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
        BotaoDeFerramenta {
            objectName: "voltarDoProvedor"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: "←"
            dica: Idioma.t("Voltar")
            Accessible.name: Idioma.t("Voltar")
            onClicked: pagina.fechar()
        }
        Text {
            objectName: "tituloDoProvedor"
            anchors { left: parent.left; leftMargin: 52; verticalCenter: parent.verticalCenter }
            text: estado.titulo
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BotaoDeFerramenta {
            objectName: "removerProvedor"
            visible: estado.removivel
            enabled: estado.podeAgir
            // Clear of the layout page's own close button at the corner.
            anchors { right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
            icone: "lixeira"
            dica: Idioma.t("Remover")
            Accessible.name: Idioma.t("Remover")
            onClicked: confirmarRemocao.open()
        }
    }

    component Secao: Column {
        id: secao
        property string titulo: ""
        property bool emCartao: false
        // A control beside the title (a chip).
        property alias acao: lugarDaAcao.data
        default property alias conteudo: caixa.data
        width: parent ? parent.width : 0
        spacing: 8
        Row {
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: secao.titulo.toUpperCase()
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                Accessible.role: Accessible.Heading
                Accessible.name: secao.titulo
            }
            Item { id: lugarDaAcao; width: childrenRect.width; height: childrenRect.height }
        }
        Rectangle {
            width: parent.width
            height: caixa.implicitHeight + 32
            radius: Tema.raioDoCartao
            color: secao.emCartao ? Tema.superficie : "transparent"
            border.color: secao.emCartao ? Tema.contornoVariante : "transparent"
            Column {
                id: caixa
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
            }
        }
    }
    // A row of fields that sees the window as at most 1,200 px wide.
    component Par: Fileira {
        larguraDaJanela: Math.min(1200, Window.width > 0 ? Window.width : width)
    }
    component Campo: Column {
        id: campo
        property string rotulo: ""
        property string ajuda: ""
        property alias texto: entrada.text
        property alias entrada: entrada
        property alias dica: entrada.placeholderText
        property bool senha: false
        property bool soLeitura: false
        property bool soNumeros: false
        signal editado(string texto)
        width: parent ? parent.width : 0
        spacing: 4
        Label { text: campo.rotulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold }
        CampoDeTexto {
            id: entrada
            width: parent.width
            readOnly: campo.soLeitura
            echoMode: campo.senha ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            color: Tema.sobreSuperficie
            placeholderTextColor: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            Accessible.name: campo.rotulo
            // Read by the password field's interface: Qt hides the name above there.
            property string nomeAcessivel: campo.rotulo
            validator: RegularExpressionValidator { regularExpression: campo.soNumeros ? /[0-9]*/ : /[\s\S]*/ }
            onTextEdited: campo.editado(text)
            background: Rectangle { radius: 10; color: Tema.superficieAlta; border.color: entrada.activeFocus ? Tema.primaria : "transparent" }
        }
        Label { visible: campo.ajuda !== ""; width: parent.width; text: campo.ajuda; wrapMode: Text.Wrap; maximumLineCount: 3; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5) }
    }
    component Chave: Row {
        id: chave
        property string titulo: ""
        property string descricao: ""
        property alias ligada: interruptor.checked
        signal mudou(bool v)
        width: parent ? parent.width : 0
        spacing: 8
        Column {
            width: parent.width - interruptor.width - 8
            anchors.verticalCenter: parent.verticalCenter
            Label { text: chave.titulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); font.weight: Font.DemiBold }
            Label { width: parent.width; text: chave.descricao; elide: Text.ElideRight; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5) }
        }
        Interruptor { id: interruptor; anchors.verticalCenter: parent.verticalCenter; Accessible.name: chave.titulo; onToggled: chave.mudou(checked) }
    }

    component Ficha: Botao {
        flat: true
        topPadding: 4
        bottomPadding: 4
        leftPadding: 10
        rightPadding: 10
        font.pixelSize: Tema.tamanho(12)
        background: Rectangle { radius: 14; color: parent.enabled ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12) : Tema.superficieAlta; border.width: parent.visualFocus ? 2 : 0; border.color: Tema.primaria } // qmllint disable
    }

    // A message that comes in (a failed test, the vault's refusal) sits at
    // the end of the form: the page scrolls to it.
    function mostrarMensagem() {
        const f = rolagem.contentItem as Flickable
        if (!f || !caixaDaMensagem.visible) return
        form.forceLayout()
        const fim = caixaDaMensagem.mapToItem(form, 0, caixaDaMensagem.height).y + form.bottomPadding
        f.contentY = Math.min(Math.max(f.contentY, fim - f.height), Math.max(0, form.implicitHeight - f.height))
    }

    // Once the message's text is set.
    Timer { id: aoMostrarMensagem; interval: 0; onTriggered: pagina.mostrarMensagem() }

    ContaOficialPage {
        id: contaOficial
        visible: estado.contaOficial
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }
        estado: estado
    }

    AreaDeRolagem {
        id: rolagem
        objectName: "rolagemDoProvedor"
        visible: !estado.contaOficial
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: rodape.top }
        contentWidth: availableWidth
        clip: true
        Column {
            id: form
            width: Math.min(900, rolagem.availableWidth - 40)
            x: (rolagem.availableWidth - width) / 2
            topPadding: 20
            bottomPadding: 28
            spacing: 20

            Rectangle {
                visible: estado.presetDaCasa
                width: parent.width
                height: textoDaCasa.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.10)
                Label {
                    id: textoDaCasa
                    x: 14; y: 12
                    width: parent.width - 28
                    wrapMode: Text.Wrap
                    text: Idioma.t("Vexora é o provedor da Quimbo. Crie sua conta em ") + "vexora.ia" + Idioma.t(", gere a chave pessoal no perfil e cole abaixo.")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
            }

            Label {
                objectName: "linhaDaCasa"
                visible: estado.daCasa
                width: parent.width
                wrapMode: Text.Wrap
                text: Idioma.t("Este é o Vexora que vem no app. Endereço e chave são nossos: ao entrar na sua conta, a chave troca sozinha e suas conversas passam a sincronizar. Para apontar para outro lugar, adicione um provedor seu.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
            }

            Secao {
                emCartao: pagina.largo
                titulo: Idioma.t("Identidade")
                acao: Ficha {
                    objectName: "encontrarAutomaticamente"
                    visible: estado.servidorLocal
                    enabled: estado.podeAgir
                    text: Idioma.t("Encontrar automaticamente")
                    onClicked: estado.detectarServidorLocal()
                }
                Par {
                    width: parent.width
                    Campo {
                        objectName: "campoNome"
                        rotulo: Idioma.t("Nome")
                        soLeitura: estado.daCasa
                        texto: estado.nome
                        onEditado: (t) => estado.nome = t
                    }
                    Campo {
                        objectName: "campoUrlBase"
                        visible: !estado.daCasa
                        rotulo: Idioma.t("URL base")
                        dica: estado.exemploDaUrl
                        texto: estado.baseUrl
                        onEditado: (t) => estado.baseUrl = t
                    }
                }
                Row {
                    width: parent.width
                    visible: !estado.daCasa
                    spacing: 6
                    Campo {
                        id: campoChave
                        objectName: "campoChave"
                        width: parent.width - olho.width - 6
                        rotulo: Idioma.t("Chave de API")
                        ajuda: Idioma.t("Guardada criptografada no aparelho. Nunca sai daqui a não ser para o provedor.")
                        senha: estado.chaveOculta
                        texto: estado.chave
                        onEditado: (t) => estado.chave = t
                    }
                    BotaoDeFerramenta {
                        id: olho
                        objectName: "mostrarChave"
                        y: 22
                        icone: estado.chaveOculta ? "olho" : "olhoFechado"
                        dica: estado.chaveOculta ? Idioma.t("Mostrar chave") : Idioma.t("Ocultar chave")
                        Accessible.name: dica
                        onClicked: estado.chaveOculta = !estado.chaveOculta
                    }
                }
                Botao {
                    objectName: "pegarChave"
                    visible: estado.rotuloDaChaveUrl !== "" && !estado.daCasa
                    flat: true
                    leftPadding: 0
                    text: estado.rotuloDaChaveUrl
                    onClicked: estado.abrirLoginConta()
                }
            }

            Secao {
                emCartao: pagina.largo
                titulo: Idioma.t("Comportamento")
                Par {
                    width: parent.width
                    Row {
                        spacing: 6
                        Campo {
                            objectName: "campoModelo"
                            width: parent.width - buscarModelos.width - 6
                            rotulo: Idioma.t("Modelo padrão")
                            texto: estado.modelo
                            onEditado: (t) => estado.modelo = t
                        }
                        BotaoDeFerramenta {
                            id: buscarModelos
                            objectName: "buscarModelos"
                            y: 22
                            enabled: estado.podeAgir
                            icone: "busca"
                            dica: Idioma.t("Buscar modelos")
                            Accessible.name: Idioma.t("Buscar modelos")
                            onClicked: estado.buscarModelos()
                        }
                    }
                    Column {
                        spacing: 4
                        Label { text: Idioma.t("Modelos que aparecem"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold }
                        Botao {
                            objectName: "modelosQueAparecem"
                            width: parent.width
                            enabled: estado.podeAgir
                            icone: "ajustes"
                            text: estado.rotuloDosModelos
                            Accessible.name: Idioma.t("Modelos que aparecem") + ": " + estado.rotuloDosModelos
                            onClicked: estado.escolherVisiveis()
                        }
                    }
                }
                Column {
                    width: parent.width
                    spacing: 4
                    Label { text: Idioma.t("Instrução de sistema (opcional)"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold }
                    AreaDeTexto {
                        objectName: "campoInstrucao"
                        width: parent.width
                        height: (pagina.largo ? 6 : 8) * 20
                        wrapMode: TextEdit.Wrap
                        text: estado.instrucao
                        onTextChanged: if (text !== estado.instrucao) estado.instrucao = text
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.name: Idioma.t("Instrução de sistema (opcional)")
                        background: Rectangle { radius: 10; color: Tema.superficieAlta }
                    }
                }
                Par {
                    width: parent.width
                    Chave {
                        titulo: Idioma.t("Enviar imagens (visão)")
                        descricao: Idioma.t("Desligue se o modelo não aceitar imagens.")
                        ligada: estado.visao
                        onMudou: (v) => estado.visao = v
                    }
                    Column {
                        spacing: 2
                        Label { objectName: "rotuloDaTemperatura"; text: Idioma.t("Temperatura") + " · " + Idioma.numero(estado.temperatura, 1); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); font.weight: Font.DemiBold }
                        Deslizante {
                            objectName: "temperatura"
                            width: parent.width
                            from: 0; to: 2; stepSize: 0.1
                            value: estado.temperatura
                            onMoved: estado.temperatura = value
                            Accessible.name: Idioma.t("Temperatura")
                        }
                    }
                }
                Par {
                    width: parent.width
                    Chave {
                        titulo: Idioma.t("Pesquisar na internet")
                        descricao: Idioma.t("Oferece busca web quando ela estiver ligada na conversa.")
                        ligada: estado.web
                        onMudou: (v) => estado.web = v
                    }
                    Chave {
                        titulo: Idioma.t("Gerar imagens")
                        descricao: Idioma.t("Usa /v1/images/generations com o mesmo modelo selecionado no chat.")
                        ligada: estado.imagens
                        onMudou: (v) => estado.imagens = v
                    }
                }
                Chave {
                    titulo: Idioma.t("Usar quando os créditos do motor acabarem")
                    descricao: Idioma.t("O Vexora só muda para este provedor quando a rota escolhida confirmar crédito ou cota esgotados.")
                    ligada: estado.reserva
                    onMudou: (v) => estado.reserva = v
                }
            }

            Secao {
                emCartao: pagina.largo
                titulo: Idioma.t("Avançado")
                acao: Ficha {
                    objectName: "resumoRecomendado"
                    visible: estado.mostrarResumo
                    text: Idioma.t("recomendado")
                    onClicked: estado.usarResumoRecomendado()
                }
                Par {
                    width: parent.width
                    visible: estado.mostrarResumo
                    Chave {
                        titulo: Idioma.t("Resumir conversa longa automaticamente")
                        descricao: Idioma.t("O começo da conversa vira um resumo e para de ser reenviado a cada pergunta.")
                        ligada: estado.autoResumo
                        onMudou: (v) => estado.autoResumo = v
                    }
                    Column {
                        visible: estado.autoResumo
                        spacing: 2
                        Label { text: Idioma.t("Resumir a partir de") + " · " + Math.round(estado.resumoLimite / 1000) + "k"; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); font.weight: Font.DemiBold }
                        Deslizante {
                            width: parent.width
                            from: 4000; to: 60000; stepSize: 4000
                            value: estado.resumoLimite
                            onMoved: estado.resumoLimite = value
                            Accessible.name: Idioma.t("Resumir a partir de")
                        }
                    }
                }
                Par {
                    width: parent.width
                    Campo {
                        objectName: "campoVoltas"
                        rotulo: Idioma.t("Voltas de ferramenta (opcional)")
                        texto: estado.voltas
                        soNumeros: true
                        onEditado: (t) => estado.voltas = t
                    }
                    Campo {
                        objectName: "campoMinutos"
                        rotulo: Idioma.t("Tempo máximo do ciclo em minutos (opcional)")
                        texto: estado.minutos
                        soNumeros: true
                        onEditado: (t) => estado.minutos = t
                    }
                }
                Label {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: Idioma.t("Deixe em branco para usar o limite automático. Estes campos existem principalmente para proteger modelos locais; provedores da casa e oficiais já recebem limites maiores por modo.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                }
            }

            Rectangle {
                objectName: "mensagemDoProvedor"
                visible: estado.mensagem !== ""
                width: parent.width
                height: textoDaMensagem.implicitHeight + 24
                id: caixaDaMensagem
                radius: 12
                readonly property color cor: estado.mensagemDeSucesso ? "#16A34A" : Tema.erro
                color: Qt.rgba(cor.r, cor.g, cor.b, 0.10)
                Row {
                    x: 14; y: 12
                    width: parent.width - 28
                    spacing: 10
                    Icone { nome: estado.mensagemDeSucesso ? "certo" : "aviso"; cor: caixaDaMensagem.cor; lado: 18 }
                    Text {
                        id: textoDaMensagem
                        objectName: "textoDaMensagemDoProvedor"
                        width: parent.width - 30
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: estado.mensagem
                        onTextChanged: if (textoDaMensagem.text !== "") aoMostrarMensagem.restart()
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                }
            }

            MatrizCertificacaoCode {
                width: parent.width
                matriz: estado.matrizCode
            }
        }
    }

    // The actions stay in view at any height: a person who does not scroll
    // still reaches "Salvar".
    Rectangle {
        id: rodape
        objectName: "rodapeDoProvedor"
        visible: !estado.contaOficial
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: acoes.height + 24
        color: Tema.superficie
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
        Row {
            id: acoes
            x: pagina.largo ? form.x + form.width - width : form.x
            anchors.verticalCenter: parent.verticalCenter
            width: pagina.largo ? implicitWidth : form.width
            spacing: 10
            Botao {
                objectName: "testarProvedor"
                width: pagina.largo ? implicitWidth + 24 : (form.width - 10) / 2
                enabled: estado.podeAgir
                text: estado.ocupado ? Idioma.t("Testando…") : Idioma.t("Testar")
                Accessible.name: Idioma.t("Testar")
                onClicked: estado.testar()
            }
            Botao {
                objectName: "salvarProvedor"
                width: pagina.largo ? implicitWidth + 40 : (form.width - 10) / 2
                enabled: estado.podeAgir
                text: Idioma.t("Salvar")
                highlighted: true
                palette.button: Tema.primaria
                palette.buttonText: Tema.sobrePrimaria
                onClicked: estado.salvar()
            }
        }
    }

    DialogoVexora {
        id: confirmarRemocao
        objectName: "confirmarRemocao"
        anchors.centerIn: parent
        width: Math.min(440, pagina.width - 32)
        closePolicy: Popup.CloseOnEscape
        title: Idioma.t("Remover provedor?")
        focoInicial: cancelarRemocao
        Label {
            width: confirmarRemocao.availableWidth
            wrapMode: Text.Wrap
            text: Idioma.t("A chave salva neste aparelho também será apagada.")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
        }
        footer: BotoesDoDialogo {
            Botao {
                objectName: "confirmarRemover"
                highlighted: true
                perigo: true
                text: Idioma.t("Remover")
                onClicked: { confirmarRemocao.close(); estado.remover() }
            }
            Botao {
                id: cancelarRemocao
                objectName: "cancelarRemover"
                text: Idioma.t("Cancelar")
                onClicked: confirmarRemocao.close()
            }
        }
    }

    FolhaDeModelosDoProvedor {
        id: folhaDeModelos
        objectName: "folhaDeModelos"
        folha: estado.folhaDeModelos
        largo: pagina.largo
        alturaDoPainel: 560
        onEscolhido: (id) => estado.escolherModelo(id)
    }
    FolhaDeModelosDoProvedor {
        id: folhaDeVisiveis
        objectName: "folhaDeVisiveis"
        folha: estado.folhaDeVisiveis
        largo: pagina.largo
        alturaDoPainel: 600
        comSelecao: true
        onAplicado: (lista) => estado.aplicarVisiveis(lista)
    }

    DialogoInstalacaoOficial {
        id: dialogoDeInstalacao
        onRespondido: (instalado) => estado.responderInstalacao(instalado)
    }

    BarraPassageira {
        id: barraPassageira
        anchors { horizontalCenter: parent.horizontalCenter; bottom: rodape.top; bottomMargin: 12 }
        z: 10
    }
}
