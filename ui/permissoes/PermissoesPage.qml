import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Permissoes

// The screen on which the person decides what the AI may do, and the
// history of what was done.
Rectangle {
    id: pagina
    objectName: "PermissoesPage"
    color: Tema.fundo
    PaginaDePermissoes { id: vm }
    // Builds again from the service (the page does not listen to it).
    function recarregar() {
        vm.recarregar()
        historico.recarregar()
    }

    Column {
        id: barra
        anchors { left: parent.left; right: parent.right; top: parent.top }
        Text {
            leftPadding: 24
            topPadding: 16
            text: Idioma.t("Permissões")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(20)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BarraDeAbas {
            id: abas
            objectName: "abasDePermissoes"
            width: parent.width
            background: Rectangle { color: Tema.barraDoApp }
            AbaVexora {
                objectName: "abaPortas"
                text: Idioma.t("Portas")
                width: implicitWidth + 24
            }
            AbaVexora {
                objectName: "abaHistorico"
                text: vm.totalDoHistorico > 0 ? Idioma.t("Histórico") + " " + vm.totalDoHistorico : Idioma.t("Histórico")
                width: implicitWidth + 24
                onClicked: historico.recarregar()
            }
        }
    }

    StackLayout {
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }
        currentIndex: abas.currentIndex

        AreaDeRolagem {
            id: rolagem
            objectName: "rolagemDasPortas"
            clip: true
            contentWidth: availableWidth
            Miolo {
                width: rolagem.availableWidth
                larguraMaxima: 760
                implicitHeight: coluna.implicitHeight + 48
                Column {
                    id: coluna
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 18

                    Rectangle {
                        objectName: "avisoDeCarga"
                        visible: vm.aviso !== ""
                        width: parent.width
                        height: visible ? avisoTexto.implicitHeight + 24 : 0
                        radius: Tema.raioDoCartao
                        color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
                        Label {
                            id: avisoTexto
                            anchors { fill: parent; margins: 12 }
                            text: Idioma.t(vm.aviso)
                            wrapMode: Text.Wrap
                            color: Tema.erro
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                        }
                    }
                    Label {
                        objectName: "erroDaPagina"
                        visible: vm.erro !== ""
                        width: parent.width
                        text: vm.erro
                        wrapMode: Text.Wrap
                        color: Tema.erro
                        font.family: Tema.familia
                    }
                    Rectangle {
                        width: parent.width
                        height: intro.implicitHeight + 28
                        radius: Tema.raioDoCartao
                        color: Tema.foco
                        Label {
                            id: intro
                            anchors { fill: parent; margins: 14 }
                            text: Idioma.t("Aqui você decide o que a IA pode fazer no seu computador. De fábrica o terminal vem bloqueado: um programa de conversa não deveria poder rodar comando na sua máquina sem você mandar.")
                            wrapMode: Text.Wrap
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                        }
                    }

                    Secao {
                        titulo: Idioma.t("Política de aprovação")
                        texto: Idioma.t("Um atalho para as portas abaixo. Mexer numa delas vira \"Personalizado\".")
                    }
                    Column {
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: vm.politicas
                            delegate: BotaoDeOpcao {
                                id: politica
                                required property var modelData
                                objectName: "politica_" + modelData.indice
                                width: parent.width
                                checkable: false
                                checked: vm.politica === modelData.indice
                                text: Idioma.t(modelData.nome)
                                Accessible.name: Idioma.t(modelData.nome) + ". " + Idioma.t(modelData.descricao)
                                contentItem: Column {
                                    // Clear of the style's indicator, whatever its size.
                                    leftPadding: politica.indicator ? politica.indicator.width + politica.spacing : 0
                                    Label {
                                        text: Idioma.t(modelData.nome)
                                        color: modelData.indice === 2 ? Tema.erro : Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(14)
                                        font.weight: Font.DemiBold
                                    }
                                    Label {
                                        width: coluna.width - 40
                                        text: Idioma.t(modelData.descricao)
                                        wrapMode: Text.Wrap
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(12)
                                    }
                                }
                                onClicked: {
                                    if (modelData.indice === 2) confirmarAcessoCompleto.open()
                                    else vm.aplicar(modelData.indice)
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "linhaPersonalizado"
                        visible: vm.politica < 0
                        width: parent.width
                        text: Idioma.t("Personalizado — as portas abaixo não seguem nenhum atalho.")
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        font.italic: true
                    }

                    Secao { titulo: Idioma.t("Computador, arquivos e integrações") }
                    Repeater {
                        model: vm.portasGerais
                        delegate: ControlesDaPorta {
                            required property var modelData
                            porta: modelData
                            width: coluna.width
                            onEscolher: (id, valor) => vm.definir(id, valor)
                            onPedirLiberacao: (p) => liberarPorta.abrir(p)
                        }
                    }

                    Secao {
                        titulo: Idioma.t("Controle do aparelho")
                        texto: Idioma.t("Esta porta permite à IA enxergar os controles visíveis e usar mouse, teclado ou gestos. Ela é separada de abrir programas e nasce bloqueada.")
                    }
                    Rectangle {
                        objectName: "estadoDoControle"
                        width: parent.width
                        height: caixaControle.implicitHeight + 24
                        radius: Tema.raioDoCartao
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Column {
                            id: caixaControle
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                            spacing: 6
                            Label {
                                leftPadding: 22
                                text: vm.controleAtivo ? Idioma.t("Integração do sistema ativa") : Idioma.t("Integração do sistema desativada")
                                color: Tema.sobreSuperficie
                                Icone {
                                    anchors.verticalCenter: parent.verticalCenter
                                    nome: vm.controleAtivo ? "certo" : "circulo"
                                    cor: vm.controleAtivo ? "#16A34A" : Tema.sobreSuperficieVariante
                                    lado: 15
                                }
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                font.weight: Font.DemiBold
                            }
                            Label {
                                width: parent.width
                                text: Idioma.t(vm.mensagemDoControle)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12)
                            }
                            Row {
                                spacing: 8
                                Botao {
                                    visible: vm.controleAndroid
                                    text: Idioma.t("Abrir Acessibilidade")
                                    onClicked: vm.abrirConfiguracaoDoControle()
                                }
                                Botao {
                                    objectName: "verificarControle"
                                    text: Idioma.t("Verificar novamente")
                                    enabled: !vm.consultandoControle
                                    onClicked: vm.verificarControle()
                                }
                            }
                        }
                    }
                    ControlesDaPorta {
                        porta: vm.portaDoControle
                        width: coluna.width
                        onEscolher: (id, valor) => vm.definir(id, valor)
                        onPedirLiberacao: (p) => liberarPorta.abrir(p)
                    }

                    Secao {
                        titulo: Idioma.t("Navegador e programas")
                        texto: Idioma.t("Separe o que abre dentro do Vexora do que inicia outro programa no aparelho.")
                    }
                    Repeater {
                        model: vm.portasDoNavegador
                        delegate: ControlesDaPorta {
                            required property var modelData
                            porta: modelData
                            width: coluna.width
                            onEscolher: (id, valor) => vm.definir(id, valor)
                            onPedirLiberacao: (p) => liberarPorta.abrir(p)
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 4
                        Label {
                            text: Idioma.t("Destino padrão dos testes HTML")
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                        }
                        ListaSuspensa {
                            id: destino
                            objectName: "destinoPadrao"
                            width: 260
                            textRole: "nome"
                            valueRole: "id"
                            model: [
                                { "id": "vexora", "nome": Idioma.t("Vexora") },
                                { "id": "navegadorPadrao", "nome": Idioma.t("Navegador padrão") },
                                { "id": "edge", "nome": Idioma.t("Microsoft Edge") },
                                { "id": "chrome", "nome": Idioma.t("Google Chrome") }
                            ]
                            Accessible.name: Idioma.t("Destino padrão dos testes HTML")
                            Component.onCompleted: currentIndex = Math.max(0, indexOfValue(vm.destinoPadrao))
                            onActivated: vm.definirDestinoPadrao(currentValue)
                        }
                        Label {
                            width: parent.width
                            text: Idioma.t("O botão principal de testar usa este destino. Em Revisar, os dois destinos continuam disponíveis.")
                            wrapMode: Text.Wrap
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12)
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 6
                        Interruptor {
                            objectName: "ligarCerca"
                            checked: vm.cerca
                            text: Idioma.t("Limitar arquivos a estas pastas")
                            font.family: Tema.familia
                            onToggled: vm.ligarCerca(checked)
                        }
                        Label {
                            width: parent.width
                            text: Idioma.t("Com isto ligado, a IA só lê e escreve dentro das pastas da lista. Ligado e sem nenhuma pasta, ela não mexe em arquivo nenhum. Vale para os arquivos que o app abre — comando de terminal continua indo aonde o terminal alcança.")
                            wrapMode: Text.Wrap
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12)
                        }
                        Label {
                            objectName: "semPastas"
                            visible: vm.cerca && vm.pastas.length === 0
                            text: Idioma.t("Nenhuma pasta liberada — a IA não mexe em arquivo nenhum.")
                            color: Tema.erro
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                        }
                        Repeater {
                            model: vm.cerca ? vm.pastas : []
                            delegate: Row {
                                required property string modelData
                                spacing: 8
                                Icone {
                                    anchors.verticalCenter: parent.verticalCenter
                                    nome: "pasta"
                                    cor: Tema.sobreSuperficieVariante
                                    lado: 15
                                }
                                Label {
                                    text: modelData
                                    textFormat: Text.PlainText
                                    color: Tema.sobreSuperficie
                                    font.family: Tema.mono
                                    font.pixelSize: Tema.tamanho(13)
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                BotaoDeFerramenta {
                                    objectName: "tirarPasta"
                                    icone: "fechar"
                                    dica: Idioma.t("Tirar da lista")
                                    Accessible.name: Idioma.t("Tirar da lista")
                                    onClicked: vm.removerPasta(modelData)
                                }
                            }
                        }
                        Botao {
                            objectName: "adicionarPasta"
                            visible: vm.cerca
                            text: Idioma.t("Adicionar pasta")
                            onClicked: {
                                if (vm.temEscolhaDePasta) vm.escolherPasta()
                                else seletorDePasta.open()
                            }
                        }
                    }

                    Row {
                        spacing: 12
                        Botao {
                            objectName: "bloquearTudo"
                            text: Idioma.t("Bloquear tudo")
                            Accessible.name: Idioma.t("Bloquear tudo")
                            onClicked: vm.bloquearTudo()
                        }
                        Botao {
                            id: botaoLiberarTudo
                            objectName: "liberarTudo"
                            text: Idioma.t("Liberar tudo")
                            Accessible.name: Idioma.t("Liberar tudo")
                            contentItem: Label {
                                text: botaoLiberarTudo.text
                                color: Tema.erro
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                Accessible.ignored: true
                            }
                            onClicked: confirmarLiberarTudo.open()
                        }
                    }
                }
            }
        }

        HistoricoPermissoes {
            id: historico
        }
    }

    // The toolkit's folder picker, where the platform gives none of its own.
    FolderDialog {
        id: seletorDePasta
        title: Idioma.t("Adicionar pasta")
        onAccepted: vm.adicionarPastaEscolhida(selectedFolder)
    }

    DialogoVexora {
        id: liberarPorta
        objectName: "confirmarLiberarPorta"
        property var porta: ({})
        anchors.centerIn: parent
        width: Math.min(480, pagina.width - 32)
        title: Idioma.t("Liberar") + ": " + Idioma.t(porta.nome || "")
        focoInicial: cancelarPorta
        contentItem: Label {
            text: Idioma.t(liberarPorta.porta.descricao || "") + "\n\n" +
                  Idioma.t("Liberado quer dizer que a IA faz sem perguntar, toda vez. Você pode voltar atrás aqui a qualquer momento.")
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
        }
        footer: BotoesDoDialogo {
            spacing: 8
            Botao {
                objectName: "confirmarLiberar"
                text: Idioma.t("Liberar")
                highlighted: true
                onClicked: { liberarPorta.close(); vm.definir(liberarPorta.porta.id, 2) }
            }
            Botao {
                id: cancelarPorta
                objectName: "cancelarLiberar"
                flat: true
                text: Idioma.t("Cancelar")
                onClicked: liberarPorta.close()
            }
        }
        function abrir(p) { porta = p; open() }
    }

    DialogoVexora {
        id: confirmarAcessoCompleto
        objectName: "confirmarAcessoCompleto"
        anchors.centerIn: parent
        width: Math.min(480, pagina.width - 32)
        title: Idioma.t("Acesso completo")
        icone: "aviso"
        focoInicial: cancelarAcesso
        contentItem: Label {
            text: Idioma.t("A IA faz tudo sem perguntar, inclusive rodar comando no seu computador. Não há desfazer.") + "\n\n" +
                  Idioma.t("Isto libera todas as portas de uma vez, inclusive rodar comando. Você pode voltar atrás aqui a qualquer momento.")
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
        }
        footer: BotoesDoDialogo {
            spacing: 8
            Botao {
                objectName: "aplicarAcessoCompleto"
                text: Idioma.t("Liberar tudo")
                onClicked: { confirmarAcessoCompleto.close(); vm.aplicar(2) }
            }
            Botao {
                id: cancelarAcesso
                flat: true
                text: Idioma.t("Cancelar")
                onClicked: confirmarAcessoCompleto.close()
            }
        }
    }

    DialogoVexora {
        id: confirmarLiberarTudo
        objectName: "confirmarLiberarTudo"
        anchors.centerIn: parent
        width: Math.min(480, pagina.width - 32)
        title: Idioma.t("Liberar tudo?")
        icone: "aviso"
        focoInicial: cancelarTudo
        contentItem: Label {
            text: Idioma.t("A IA passa a rodar comandos no seu computador e no servidor, abrir sites e mexer em arquivos, sem perguntar nada. Comando apaga arquivo de verdade e não há desfazer.")
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
        }
        footer: BotoesDoDialogo {
            spacing: 8
            Botao {
                objectName: "confirmarLiberarTudoSim"
                text: Idioma.t("Liberar tudo")
                highlighted: true
                perigo: true
                onClicked: { confirmarLiberarTudo.close(); vm.liberarTudo() }
            }
            Botao {
                id: cancelarTudo
                flat: true
                text: Idioma.t("Cancelar")
                onClicked: confirmarLiberarTudo.close()
            }
        }
    }
}
