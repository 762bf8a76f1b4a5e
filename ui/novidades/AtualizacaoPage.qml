import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Novidades

// "Atualização": the running and the new version, its notes and details,
// the download and the install button, and the paged release history.
Rectangle {
    id: pagina
    objectName: "AtualizacaoPage"
    color: Tema.fundo
    readonly property alias estado: vm
    readonly property alias historico: hist
    readonly property color verde: Tema.escuro ? "#4ADE80" : "#16A34A"
    readonly property var cores: [Tema.primaria, Tema.escuro ? "#2DD4BF" : "#0F766E",
                                  Tema.escuro ? "#A78BFA" : "#6D28D9", Tema.escuro ? "#FBBF24" : "#B45309"]

    EstadoDaAtualizacao { id: vm }
    HistoricoDaTela { id: hist }
    // After the first frame: a forced check and the first history page.
    Component.onCompleted: hist.abrir()

    function focarInicio() { (vm.versaoNova ? botaoDaAcao : botaoProcurar).forceActiveFocus() }

    function abrirDetalhes(secoes, notas, versao, complemento) {
        const folha = folhaSob.popup()
        folha.secoes = secoes
        folha.notas = notas
        folha.versao = versao
        folha.complemento = complemento
        folha.open()
    }

    component Texto: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Cartao: Rectangle {
        default property alias conteudo: dentro.data
        property color tinta: Tema.superficie
        width: parent ? parent.width : 0
        implicitHeight: dentro.implicitHeight + 28
        radius: Tema.raioDoCartao
        color: tinta
        border.color: Tema.contornoVariante
        Column {
            id: dentro
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 6
        }
    }
    // A small pill: bold text in its colour over a tint of it.
    component EtiquetaLancamento: Rectangle {
        property string texto
        property color cor
        implicitWidth: rotulo.implicitWidth + 14
        implicitHeight: rotulo.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(cor.r, cor.g, cor.b, 0.10)
        border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.25)
        Label {
            id: rotulo
            anchors.centerIn: parent
            text: parent.texto
            color: parent.cor
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            font.weight: Font.Bold
        }
    }
    component SecaoDetalhesAtualizacao: Rectangle {
        property var secao
        property int indice
        readonly property color cor: pagina.cores[indice % 4]
        width: parent ? parent.width : 0
        implicitHeight: itensDaSecao.implicitHeight + 24
        radius: 12
        color: Qt.rgba(cor.r, cor.g, cor.b, 0.07)
        border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.18)
        Column {
            id: itensDaSecao
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 4
            Texto { text: secao.titulo; color: cor; font.weight: Font.Bold }
            Repeater {
                model: secao.itens
                delegate: Row {
                    required property string modelData
                    width: itensDaSecao.width
                    spacing: 8
                    Rectangle { width: 6; height: 6; radius: 3; color: cor; anchors.verticalCenter: parent.verticalCenter }
                    Texto { width: parent.width - 14; text: modelData }
                }
            }
        }
    }
    component SanfonaLancamento: Rectangle {
        id: sanfona
        property var lancamento
        readonly property bool aberta: lancamento.aberta
        width: parent ? parent.width : 0
        implicitHeight: cabeca.height + (aberta ? corpo.implicitHeight + 12 : 0)
        radius: Tema.raioDoCartao
        color: Tema.superficie
        border.color: Tema.contornoVariante
        LinhaDeBotao {
            id: cabeca
            objectName: "sanfona-" + lancamento.chave
            width: parent.width
            height: 60
            Accessible.name: lancamento.titulo + (lancamento.instalada ? ", " + Idioma.t("Instalada") : "")
                             + ", " + lancamento.subtitulo
            onClicked: hist.alternar(lancamento.chave)
            background: Rectangle { radius: Tema.raioDoCartao; color: cabeca.hovered ? Tema.pairar : "transparent" }
            contentItem: Item {}
            Rectangle {
                id: quadrado
                anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                width: 32; height: 32; radius: 8
                color: lancamento.instalada ? Qt.rgba(pagina.verde.r, pagina.verde.g, pagina.verde.b, 0.14) : "transparent"
                Icone {
                    anchors.centerIn: parent
                    nome: lancamento.instalada ? "certo" : "brilho"
                    cor: lancamento.instalada ? pagina.verde : Tema.primaria
                    lado: 18
                }
            }
            Column {
                anchors { left: quadrado.right; leftMargin: 12; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                spacing: 2
                Row {
                    spacing: 8
                    Label {
                        text: lancamento.titulo
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        font.weight: Font.DemiBold
                    }
                    EtiquetaLancamento {
                        objectName: "etiqueta-instalada"
                        visible: lancamento.instalada
                        texto: Idioma.t("Instalada")
                        cor: pagina.verde
                    }
                }
                Label {
                    text: lancamento.subtitulo
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                }
            }
        }
        Column {
            id: corpo
            visible: sanfona.aberta
            anchors { left: parent.left; right: parent.right; top: cabeca.bottom; margins: 14; topMargin: 0 }
            spacing: 8
            Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
            Texto { text: Idioma.t("O que mudou"); font.weight: Font.Bold }
            TextEdit {
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: lancamento.notas !== "" ? lancamento.notas : Idioma.t("Sem notas nesta versão.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Botao {
                visible: lancamento.detalhes.length > 0
                flat: true
                text: Idioma.t("Ver mais")
                onClicked: pagina.abrirDetalhes(lancamento.detalhes, lancamento.notas, lancamento.nome, lancamento.complemento)
            }
        }
    }

    AreaDeRolagem {
        id: rolagem
        anchors.fill: parent
        contentWidth: availableWidth
        Miolo {
            width: rolagem.availableWidth
            larguraMaxima: 720
            implicitHeight: conteudo.implicitHeight + 48
            Column {
                id: conteudo
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 14

                Texto {
                    text: Idioma.t("Atualização")
                    font.pixelSize: Tema.tamanho(17)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                }
                Cartao {
                    objectName: "cartao-versao"
                    Row {
                        width: parent.width
                        spacing: 10
                        Icone {
                            nome: vm.versaoNova ? "atualizar" : "certo"
                            cor: vm.versaoNova ? Tema.primaria : pagina.verde
                            lado: 22
                        }
                        Texto {
                            objectName: "titulo-versao"
                            width: parent.width - 30
                            text: vm.tituloDaVersao
                            font.pixelSize: Tema.tamanho(15)
                            font.weight: Font.DemiBold
                        }
                    }
                    Texto { text: vm.voceTem; color: Tema.sobreSuperficieVariante }
                }
                Cartao {
                    objectName: "cartao-erro"
                    visible: vm.erro !== ""
                    tinta: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.10)
                    Texto { objectName: "texto-erro"; text: vm.erro; color: Tema.erro }
                }
                Column {
                    visible: vm.versaoNova
                    width: parent.width
                    spacing: 12
                    Cartao {
                        visible: vm.aguardandoOcioso
                        Texto {
                            leftPadding: 24
                            text: Idioma.t("A atualização já está pronta. Ela será aplicada automaticamente quando a resposta, as ferramentas e a fila terminarem.")
                            Icone { y: 1; nome: "relogio"; cor: Tema.sobreSuperficie; lado: 16 }
                        }
                    }
                    Cartao {
                        visible: vm.muitoAntiga
                        Texto { text: Idioma.t("Esta versão é muito antiga. Vamos baixar o instalador oficial e aplicar a atualização por aqui. Você não precisa ir ao site.") }
                    }
                    Texto { text: Idioma.t("O que muda"); font.weight: Font.Bold; Accessible.role: Accessible.Heading }
                    Texto { objectName: "notas-versao"; text: vm.notas !== "" ? vm.notas : Idioma.t("Sem notas nesta versão.") }
                    Botao {
                        objectName: "ver-mais"
                        visible: vm.detalhes.length > 0
                        flat: true
                        text: Idioma.t("Ver mais")
                        onClicked: pagina.abrirDetalhes(vm.detalhes, vm.notas, vm.nomeDaVersao, "")
                    }
                    Column {
                        visible: vm.acao === "progresso"
                        width: parent.width
                        spacing: 6
                        BarraDeProgresso {
                            objectName: "progresso-atualizacao"
                            width: parent.width
                            from: 0
                            to: 1
                            value: vm.progresso
                            indeterminate: !vm.progressoDeterminado
                            Accessible.name: Idioma.t("Progresso da atualização")
                            Accessible.description: Math.round(vm.progresso * 100) + "%"
                        }
                        Texto { objectName: "linha-progresso"; text: vm.linhaDoProgresso; color: Tema.sobreSuperficieVariante }
                        Texto {
                            objectName: "linha-transferencia"
                            visible: text !== ""
                            text: vm.linhaDaTransferencia
                            color: Tema.sobreSuperficieVariante
                        }
                    }
                    Botao {
                        id: botaoDaAcao
                        objectName: "acao-atualizacao"
                        visible: vm.acao !== "progresso"
                        highlighted: true
                        enabled: vm.acao !== "aguardando" && vm.disponivel
                        icone: vm.acao === "aguardando" || vm.acao === "instalar" ? "certo" : ""
                        text: vm.acao === "aguardando" ? Idioma.t("Aguardando a tarefa terminar")
                              : vm.acao === "instalar" ? Idioma.t("Instalar agora")
                              : Idioma.t("Baixar atualização")
                        Accessible.name: vm.acao === "aguardando" ? Idioma.t("Aguardando a tarefa terminar")
                                         : vm.acao === "instalar" ? Idioma.t("Instalar agora") : Idioma.t("Baixar atualização")
                        onClicked: vm.acao === "instalar" ? vm.instalar() : vm.procurar()
                    }
                }
                Botao {
                    id: botaoProcurar
                    objectName: "procurar-de-novo"
                    visible: !vm.versaoNova && vm.disponivel
                    text: Idioma.t("Procurar de novo")
                    onClicked: vm.procurar()
                }

                // The release history.
                Column {
                    objectName: "historico"
                    width: parent.width
                    spacing: 10
                    Row {
                        spacing: 10
                        Icone { nome: "relogio"; cor: Tema.primaria; lado: 20 }
                        Texto {
                            width: conteudo.width - 40
                            text: Idioma.t("Histórico de lançamentos")
                            font.pixelSize: Tema.tamanho(15)
                            font.weight: Font.Bold
                            Accessible.role: Accessible.Heading
                        }
                    }
                    Texto {
                        text: Idioma.t("Abra uma versão para ver quando ela saiu e tudo o que mudou.")
                        color: Tema.sobreSuperficieVariante
                    }
                    Cartao {
                        objectName: "carregando-historico"
                        visible: hist.carregando
                        Row {
                            spacing: 10
                            IndicadorDeEspera { width: 20; height: 20; running: parent.visible }
                            Texto { width: conteudo.width - 60; text: Idioma.t("Carregando lançamentos...") }
                        }
                    }
                    Cartao {
                        objectName: "erro-historico"
                        visible: !hist.carregando && hist.erro !== ""
                        tinta: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.10)
                        Texto {
                            leftPadding: 24
                            text: hist.erro
                            color: Tema.erro
                            Icone { y: 1; nome: "nuvemFora"; cor: Tema.erro; lado: 16 }
                        }
                        Botao {
                            objectName: "historico-tentar"
                            text: Idioma.t("Tentar novamente")
                            onClicked: hist.carregar(hist.pagina)
                        }
                    }
                    Column {
                        visible: !hist.carregando && hist.erro === "" && hist.lancamentos.length > 0
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: hist.lancamentos
                            delegate: SanfonaLancamento {
                                required property var modelData
                                lancamento: modelData
                            }
                        }
                        // The pager.
                        Item {
                            width: parent.width
                            height: 44
                            Botao {
                                objectName: "historico-anterior"
                                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                                text: Idioma.t("Anterior")
                                enabled: hist.pagina > 1 && !hist.carregando
                                onClicked: hist.carregar(hist.pagina - 1)
                            }
                            Label {
                                objectName: "historico-pagina"
                                anchors.centerIn: parent
                                text: Idioma.t("Página") + " " + hist.pagina + " " + Idioma.t("de") + " " + hist.totalPaginas
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Botao {
                                objectName: "historico-proxima"
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                text: Idioma.t("Próxima")
                                enabled: hist.pagina < hist.totalPaginas && !hist.carregando
                                onClicked: hist.carregar(hist.pagina + 1)
                            }
                        }
                        Texto {
                            horizontalAlignment: Text.AlignHCenter
                            text: hist.rodapeDaPaginacao
                            color: Tema.sobreSuperficieVariante
                            font.pixelSize: Tema.tamanho(12)
                        }
                    }
                    Texto {
                        visible: !hist.carregando && hist.erro === "" && hist.lancamentos.length === 0
                        text: Idioma.t("Nenhum lançamento publicado ainda.")
                        color: Tema.sobreSuperficieVariante
                    }
                }
            }
        }
    }

    // The details sheet, from the bottom edge.
    SobDemanda {
        id: folhaSob
        sourceComponent: Component {
            Popup {
                id: folha
                objectName: "detalhes-atualizacao"
                property var secoes: []
                property string notas: ""
                property string versao: ""
                property string complemento: ""
                readonly property bool estreita: pagina.width < 600
                parent: Overlay.overlay
                modal: true
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                width: Math.min(680, parent ? parent.width : 680)
                height: Math.min(corpoDaFolha.implicitHeight + 120, (parent ? parent.height : 600) * (estreita ? 0.92 : 0.84))
                x: parent ? (parent.width - width) / 2 : 0
                y: parent ? parent.height - height : 0
                padding: 0
                NomeDoPopup { popup: folha; nome: Idioma.t("Detalhes da atualização") }
                palette.window: Tema.superficie
                palette.windowText: Tema.sobreSuperficie
                background: Rectangle {
                    color: Tema.superficie
                    radius: 24
                    border.color: Tema.contornoVariante
                    // Square bottom corners on a narrow window.
                    Rectangle {
                        visible: folha.estreita
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 24
                        color: Tema.superficie
                    }
                }
                onOpened: fecharFolha.forceActiveFocus()
                Item {
                    anchors.fill: parent
                    Row {
                        id: cabecaDaFolha
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                        spacing: 10
                        Icone { nome: "brilho"; cor: Tema.primaria; lado: 22 }
                        Column {
                            width: parent.width - 90
                            Texto {
                                text: Idioma.t("Detalhes da atualização")
                                font.pixelSize: Tema.tamanho(15)
                                font.weight: Font.Bold
                                Accessible.role: Accessible.Heading
                            }
                            Texto {
                                objectName: "detalhes-versao"
                                text: "Vexora " + folha.versao + (folha.complemento !== "" ? " · " + folha.complemento : "")
                                color: Tema.sobreSuperficieVariante
                            }
                        }
                        BotaoDeFerramenta {
                            id: fecharFolha
                            objectName: "detalhes-fechar"
                            icone: "fechar"
                            dica: Idioma.t("Fechar")
                            Accessible.name: Idioma.t("Fechar")
                            onClicked: folha.close()
                        }
                    }
                    Rectangle {
                        id: divisor
                        anchors { left: parent.left; right: parent.right; top: cabecaDaFolha.bottom; topMargin: 12 }
                        height: 1
                        color: Tema.contornoVariante
                    }
                    AreaDeRolagem {
                        anchors { left: parent.left; right: parent.right; top: divisor.bottom; bottom: parent.bottom; margins: 20 }
                        contentWidth: availableWidth
                        clip: true
                        Column {
                            id: corpoDaFolha
                            width: parent.width
                            spacing: 12
                            Texto { text: Idioma.t("Resumo"); font.weight: Font.Bold }
                            TextEdit {
                                width: parent.width
                                readOnly: true
                                selectByMouse: true
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: folha.notas.trim() !== "" ? folha.notas.trim() : Idioma.t("Sem notas nesta versão.")
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Repeater {
                                model: folha.secoes
                                delegate: SecaoDetalhesAtualizacao {
                                    required property var modelData
                                    required property int index
                                    secao: modelData
                                    indice: index
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
