import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// Where builds run: the house cloud, the person's own executors with their
// last diagnosis, and the executions sent from this device.
Column {
    id: secao
    property ExecutoresDaPagina ex: null
    // What the rows show, empty until the page hands its state in.
    readonly property var _nuvem: ex ? ex.nuvem : ({ conectada: false, conectando: false, oferecida: false, entrarNaConta: false, subtitulo: "" })
    readonly property var _executores: ex ? ex.executores : []
    readonly property var _historico: ex ? ex.historico : []
    signal avisar(string texto)
    spacing: 10

    function cor(nome: string): color {
        switch (nome) {
        case "verde": return Tema.escuro ? "#81C784" : "#388E3C"
        case "erro": return Tema.erro
        case "contorno": return Tema.contornoVariante
        default: return Tema.primaria
        }
    }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        property bool negrito: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        font.weight: negrito ? Font.DemiBold : Font.Normal
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Campo: CampoDeTexto {
        id: campo
        property string rotulo: ""
        width: parent.width
        leftPadding: 10
        color: Tema.sobreSuperficie
        placeholderTextColor: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.name: rotulo
        // A password field reads its name here (ui/comum/campo_de_senha_acessivel.cpp).
        property string nomeAcessivel: rotulo
        background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campo.activeFocus ? Tema.primaria : "transparent" }
    }
    component Rotulo: Texto { negrito: true; topPadding: 4; Accessible.ignored: true }
    // A row of the section: an icon, a title with an optional mark, two
    // lines of detail, and its controls at the right.
    component Linha: Item {
        id: linha
        default property alias acoes: acoesDaLinha.data
        property string icone: ""
        property color corDoIcone: Tema.primaria
        property string titulo: ""
        property string marca: ""
        property color corDaMarca: Tema.primaria
        property string subtitulo: ""
        width: parent.width
        height: Math.max(44, textos.implicitHeight + 8)
        Accessible.role: Accessible.StaticText
        Accessible.name: titulo + (marca !== "" ? ", " + marca : "") + ". " + subtitulo
        Rectangle {
            id: avatar
            width: 32; height: 32; radius: 16
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(linha.corDoIcone.r, linha.corDoIcone.g, linha.corDoIcone.b, 0.14)
            Icone { visible: ConjuntoDeIcones.tem(linha.icone); anchors.centerIn: parent; nome: linha.icone; cor: linha.corDoIcone; lado: 17 }
            Text { visible: !ConjuntoDeIcones.tem(linha.icone); anchors.centerIn: parent; text: linha.icone; color: linha.corDoIcone; font.pixelSize: Tema.tamanho(15); Accessible.ignored: true }
        }
        Column {
            id: textos
            anchors { left: avatar.right; leftMargin: 10; right: acoesDaLinha.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Row {
                width: parent.width
                spacing: 8
                Texto { text: linha.titulo; negrito: true; wrapMode: Text.NoWrap; elide: Text.ElideRight; width: Math.min(implicitWidth, parent.width - marcaDaLinha.width - 8); Accessible.ignored: true }
                Texto { id: marcaDaLinha; visible: linha.marca !== ""; text: linha.marca; tamanho: 11; negrito: true; color: linha.corDaMarca; Accessible.ignored: true }
            }
            Texto { width: parent.width; visible: text !== ""; text: linha.subtitulo; tamanho: 12; fraco: true; maximumLineCount: 2; elide: Text.ElideRight; Accessible.ignored: true }
        }
        Row {
            id: acoesDaLinha
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 4
        }
    }

    Item {
        width: parent.width
        height: Math.max(36, cabeca.implicitHeight)
        Column {
            id: cabeca
            anchors { left: parent.left; right: adicionar.left; rightMargin: 8 }
            spacing: 2
            Texto {
                width: parent.width
                leftPadding: 24
                text: Idioma.t("Onde o build roda")
                negrito: true
                tamanho: 14
                Accessible.role: Accessible.Heading
                Accessible.name: Idioma.t("Onde o build roda")
                Icone { y: 1; nome: "nuvem"; cor: Tema.sobreSuperficie; lado: 17 }
            }
            Texto {
                width: parent.width
                text: Idioma.t("Use a nuvem da casa") + Idioma.t(", ou conecte um executor próprio por HTTPS — nesse caso custo e capacidade pertencem ao serviço escolhido.")
                tamanho: 12
                fraco: true
            }
        }
        BotaoDeFerramenta {
            id: adicionar
            objectName: "executores-adicionar"
            anchors { right: parent.right; top: parent.top }
            text: "+"
            dica: Idioma.t("Adicionar executor")
            onClicked: secao.editar("")
        }
    }

    Linha {
        objectName: "executores-nuvem"
        icone: "nuvem"
        corDoIcone: secao._nuvem.conectada ? secao.cor("verde") : Tema.contornoVariante
        titulo: Idioma.t("Nuvem da casa")
        subtitulo: secao._nuvem.subtitulo
        IndicadorDeEspera {
            visible: secao._nuvem.conectando
            running: visible
            width: 24; height: 24
            Accessible.name: Idioma.t("Conectando")
        }
        Botao {
            objectName: "executores-conectarNuvem"
            visible: !secao._nuvem.conectando && secao._nuvem.oferecida
            flat: true
            text: secao._nuvem.conectada ? Idioma.t("Reconectar") : Idioma.t("Conectar")
            onClicked: secao.ex.conectarNuvem()
        }
    }
    Texto {
        objectName: "executores-semConta"
        visible: !secao._nuvem.oferecida && !secao._nuvem.conectada
        width: parent.width
        leftPadding: 42
        text: secao._nuvem.entrarNaConta
              ? Idioma.t("Entre na sua conta Vexora para conectar a nuvem da casa.")
              : Idioma.t("A conexão da nuvem da casa pela conta ainda não está disponível nesta versão do Vexora.")
        tamanho: 11
        fraco: true
    }

    Texto {
        objectName: "executores-nenhum"
        visible: secao._executores.length === 0
        width: parent.width
        text: Idioma.t("Nenhum executor externo configurado.")
        tamanho: 12
        fraco: true
    }
    Repeater {
        model: secao._executores
        Linha {
            id: executor
            required property string modelData
            readonly property var dados: secao.ex.linhas[modelData] || ({})
            objectName: "executor-" + modelData
            icone: "servidor"
            corDoIcone: dados.disponivel ? secao.cor("verde") : Tema.sobreSuperficieVariante
            titulo: dados.nome || ""
            marca: dados.diagnosticado ? (dados.disponivel ? Idioma.t("Disponível") : Idioma.t("Indisponível")) : ""
            corDaMarca: dados.disponivel ? secao.cor("verde") : Tema.erro
            subtitulo: dados.subtitulo || ""
            BotaoDeFerramenta {
                id: opcoes
                objectName: "executor-opcoes"
                icone: "mais"
                dica: Idioma.t("Opções")
                Accessible.name: Idioma.t("Opções") + ": " + executor.titulo
                onClicked: {
                    menu.alvo = executor.modelData
                    menu.itens = [
                        { valor: "run", rotulo: Idioma.t("Nova execução"), icone: "avancar" },
                        { valor: "test", rotulo: Idioma.t("Testar conexão"), icone: "" },
                        { valor: "edit", rotulo: Idioma.t("Editar"), icone: "lapis" },
                        { valor: "remove", rotulo: Idioma.t("Excluir"), icone: "lixeira", perigo: true }
                    ]
                    menu.abrirEm(opcoes, 0, opcoes.height)
                }
            }
        }
    }

    Texto {
        visible: secao._historico.length > 0
        width: parent.width
        topPadding: 6
        text: Idioma.t("Histórico de execuções externas")
        negrito: true
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: secao._historico
        Linha {
            id: execucao
            required property string modelData
            readonly property var dados: secao.ex.execucoes[modelData] || ({})
            objectName: "execucaoExterna-" + modelData
            icone: "\u25CF"
            corDoIcone: secao.cor(dados.cor || "")
            titulo: dados.titulo || ""
            subtitulo: dados.subtitulo || ""
            BotaoDeFerramenta {
                objectName: "execucaoExterna-atualizar"
                visible: execucao.dados.atualizar === true
                icone: "atualizar"
                dica: Idioma.t("Atualizar")
                onClicked: secao.ex.atualizar(execucao.modelData)
            }
            BotaoDeFerramenta {
                objectName: "execucaoExterna-cancelar"
                visible: execucao.dados.cancelar === true
                text: "\u25A0"
                dica: Idioma.t("Cancelar")
                onClicked: secao.ex.cancelar(execucao.modelData)
            }
        }
    }

    MenuNoPonteiro {
        id: menu
        objectName: "executores-menu"
        property string alvo: ""
        onEscolhido: (v) => {
            if (v === "run") secao.ex.novaExecucao(alvo)
            else if (v === "test") secao.ex.testar(alvo)
            else if (v === "edit") secao.editar(alvo)
            else if (v === "remove") {
                const d = remocao.popup()
                d.alvo = alvo
                d.open()
            }
        }
    }

    function editar(id: string) {
        const d = edicao.popup()
        d.abrirPara(id, secao.ex.paraEditar(id))
    }

    Connections {
        target: secao.ex
        function onAviso(texto) { secao.avisar(texto) }
        function onPedirExecucao(id, plataformas, rede) {
            const d = novaExecucao.popup()
            d.abrirPara(id, plataformas, rede)
        }
        function onConfirmar(texto) {
            const d = confirmacao.popup()
            d.texto = texto
            d.open()
        }
    }

    SobDemanda {
        id: remocao
        sourceComponent: Component {
            DialogoVexora {
                id: dlgRemover
                objectName: "executores-remover-dialogo"
                property string alvo: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(420, (parent ? parent.width : 420) - 32)
                title: Idioma.t("Remover executor?")
                focoInicial: naoRemover
                closePolicy: Popup.CloseOnEscape
                Texto { width: parent.width; text: Idioma.t("Isto remove somente a conexão deste aparelho.") }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "executores-remover-confirmar"
                        text: Idioma.t("Remover")
                        perigo: true
                        highlighted: true
                        onClicked: {
                            dlgRemover.close()
                            secao.ex.remover(dlgRemover.alvo)
                        }
                    }
                    Botao { id: naoRemover; objectName: "executores-remover-cancelar"; text: Idioma.t("Cancelar"); onClicked: dlgRemover.close() }
                }
            }
        }
    }

    SobDemanda {
        id: edicao
        sourceComponent: Component {
            DialogoVexora {
                id: dlgEditar
                objectName: "executores-editar-dialogo"
                property string alvo: ""
                property string ajuda: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(520, (parent ? parent.width : 520) - 32)
                focoInicial: campoNome
                closePolicy: Popup.CloseOnEscape
                function abrirPara(id: string, d: var) {
                    alvo = id
                    title = d.titulo
                    ajuda = d.ajuda
                    campoNome.text = d.nome
                    campoEndpoint.text = d.endpoint
                    campoToken.text = ""
                    chaveRede.checked = d.rede
                    open()
                }
                // The token lives in the field only while the dialog is open.
                onClosed: campoToken.text = ""
                Column {
                    width: parent.width
                    spacing: 6
                    Rotulo { text: Idioma.t("Nome") }
                    Campo { id: campoNome; objectName: "executor-nome"; rotulo: Idioma.t("Nome") }
                    Rotulo { text: Idioma.t("Endpoint HTTPS") }
                    Campo {
                        id: campoEndpoint
                        objectName: "executor-endpoint"
                        rotulo: Idioma.t("Endpoint HTTPS")
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        placeholderText: "https://build.exemplo.com.br/v1"
                    }
                    Rotulo { text: Idioma.t("Token no cofre (opcional)") }
                    Campo {
                        id: campoToken
                        objectName: "executor-token"
                        rotulo: Idioma.t("Token no cofre (opcional)")
                        echoMode: TextInput.Password
                        Accessible.description: dlgEditar.ajuda
                    }
                    Texto { width: parent.width; text: dlgEditar.ajuda; tamanho: 11; fraco: true; Accessible.ignored: true }
                    Interruptor {
                        id: chaveRede
                        objectName: "executor-rede"
                        text: Idioma.t("Permitir rede durante o build")
                        font.family: Tema.familia
                        palette.windowText: Tema.sobreSuperficie
                        Accessible.name: text
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "executor-salvar"
                        text: Idioma.t("Salvar")
                        highlighted: true
                        onClicked: {
                            const token = campoToken.text
                            dlgEditar.close()
                            secao.ex.salvar(dlgEditar.alvo, campoNome.text.trim(), campoEndpoint.text.trim(), token, chaveRede.checked)
                        }
                    }
                    Botao { objectName: "executor-cancelar"; text: Idioma.t("Cancelar"); onClicked: dlgEditar.close() }
                }
            }
        }
    }

    SobDemanda {
        id: novaExecucao
        sourceComponent: Component {
            DialogoVexora {
                id: dlgNova
                objectName: "executores-nova-dialogo"
                property string alvo: ""
                property bool redePermitida: false
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(560, (parent ? parent.width : 560) - 32)
                height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)
                title: Idioma.t("Nova execução externa")
                focoInicial: campoRepositorio
                closePolicy: Popup.CloseOnEscape
                function abrirPara(id: string, plataformas: var, rede: bool) {
                    alvo = id
                    redePermitida = rede
                    campoRepositorio.text = ""
                    campoRevisao.text = "HEAD"
                    listaPlataforma.model = plataformas
                    listaPlataforma.currentIndex = 0
                    campoComando.text = ""
                    campoLimite.text = "45"
                    campoOrcamento.text = "0"
                    chaveRedeDoBuild.checked = false
                    open()
                }
                onClosed: {
                    campoRepositorio.text = ""
                    campoComando.text = ""
                }
                AreaDeRolagem {
                    anchors.fill: parent
                    contentWidth: availableWidth
                    Column {
                        width: parent.width
                        spacing: 6
                        Rotulo { text: Idioma.t("Repositório") }
                        Campo {
                            id: campoRepositorio
                            objectName: "execucao-repositorio"
                            rotulo: Idioma.t("Repositório")
                            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                            placeholderText: "https://git.exemplo.com.br/equipe/projeto.git"
                        }
                        Rotulo { text: Idioma.t("Revisão Git") }
                        Campo { id: campoRevisao; objectName: "execucao-revisao"; rotulo: Idioma.t("Revisão Git") }
                        Rotulo { text: Idioma.t("Plataforma") }
                        ListaSuspensa {
                            id: listaPlataforma
                            objectName: "execucao-plataforma"
                            width: parent.width
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            palette.button: Tema.superficieAlta
                            palette.buttonText: Tema.sobreSuperficie
                            palette.base: Tema.superficie
                            palette.text: Tema.sobreSuperficie
                            Accessible.name: Idioma.t("Plataforma")
                            background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: listaPlataforma.visualFocus ? Tema.primaria : "transparent" }
                        }
                        Rotulo { text: Idioma.t("Comando de build") }
                        Rectangle {
                            id: molduraDoComando
                            width: parent.width
                            readonly property real linha: campoComando.font.pixelSize * 1.45
                            height: Math.max(2 * linha, Math.min(4 * linha, campoComando.contentHeight)) + 16
                            radius: 10
                            color: Tema.superficieAlta
                            border.color: campoComando.activeFocus ? Tema.primaria : "transparent"
                            AreaDeTexto {
                                id: campoComando
                                objectName: "execucao-comando"
                                property Item anelDoFoco: molduraDoComando
                                anchors.fill: parent
                                wrapMode: TextEdit.Wrap
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                background: null
                                Accessible.name: Idioma.t("Comando de build")
                            }
                        }
                        Row {
                            width: parent.width
                            spacing: 10
                            Column {
                                width: (parent.width - 10) / 2
                                spacing: 6
                                Rotulo { text: Idioma.t("Limite em minutos") }
                                Campo { id: campoLimite; objectName: "execucao-limite"; rotulo: Idioma.t("Limite em minutos"); inputMethodHints: Qt.ImhDigitsOnly }
                            }
                            Column {
                                width: (parent.width - 10) / 2
                                spacing: 6
                                Rotulo { text: Idioma.t("Orçamento máximo (R$)") }
                                Campo { id: campoOrcamento; objectName: "execucao-orcamento"; rotulo: Idioma.t("Orçamento máximo (R$)"); inputMethodHints: Qt.ImhFormattedNumbersOnly }
                            }
                        }
                        Interruptor {
                            id: chaveRedeDoBuild
                            objectName: "execucao-rede"
                            enabled: dlgNova.redePermitida
                            text: Idioma.t("Permitir rede durante o build")
                            font.family: Tema.familia
                            palette.windowText: Tema.sobreSuperficie
                            Accessible.name: text
                        }
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "execucao-revisar"
                        text: Idioma.t("Revisar e executar")
                        highlighted: true
                        onClicked: {
                            const pedido = [dlgNova.alvo, campoRepositorio.text, campoRevisao.text, listaPlataforma.currentText,
                                            campoComando.text, campoLimite.text, campoOrcamento.text, chaveRedeDoBuild.checked]
                            dlgNova.close()
                            secao.ex.revisar(pedido[0], pedido[1], pedido[2], pedido[3], pedido[4], pedido[5], pedido[6], pedido[7])
                        }
                    }
                    Botao { objectName: "execucao-cancelar"; text: Idioma.t("Cancelar"); onClicked: dlgNova.close() }
                }
            }
        }
    }

    SobDemanda {
        id: confirmacao
        sourceComponent: Component {
            DialogoVexora {
                id: dlgConfirmar
                objectName: "executores-confirmar-dialogo"
                property string texto: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(460, (parent ? parent.width : 460) - 32)
                title: Idioma.t("Confirmar execução externa?")
                focoInicial: naoExecutar
                closePolicy: Popup.CloseOnEscape
                Texto { objectName: "execucao-resumo"; width: parent.width; text: dlgConfirmar.texto }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "execucao-executar"
                        text: Idioma.t("Executar")
                        highlighted: true
                        onClicked: {
                            dlgConfirmar.close()
                            secao.ex.executar()
                        }
                    }
                    Botao { id: naoExecutar; objectName: "execucao-naoExecutar"; text: Idioma.t("Cancelar"); onClicked: dlgConfirmar.close() }
                }
            }
        }
    }
}
