import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// "Automações do Vexora": the person's hooks, each reacting to events of the
// agent's work, and the new-hook dialog.
Rectangle {
    id: pagina
    objectName: "AutomacoesVexoraPage"
    color: Tema.fundo
    AutomacoesVexoraState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
    }
    readonly property AutomacoesVexoraState estado: vm
    Connections {
        target: vm.acoes
        function onRevisar(ficha) {
            revisao.active = true
            const d = revisao.item as FichaDoPlugin
            d.ficha = ficha
            d.paraInstalar = true
            d.open()
        }
    }

    function abrirLoja() {
        loja.active = true
        vm.acoes.carregarLoja()
    }
    function porLink() {
        link.active = true
        const d = link.item as DialogoDeLink
        d.limpar()
        d.open()
    }

    function novoHook() {
        dialogo.active = true
        const d = dialogo.item as DialogoDeHook
        d.limpar()
        d.open()
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            larguraMaxima: 880
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            implicitHeight: coluna.implicitHeight
            Column {
                id: coluna
                width: parent.width
                spacing: 10
                Item {
                    width: parent.width
                    height: Math.max(cabecalho.implicitHeight, botaoNovo.implicitHeight)
                    Column {
                        id: cabecalho
                        anchors { left: parent.left; right: botaoNovo.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Texto {
                            width: parent.width
                            text: Idioma.t("Hooks")
                            tamanho: 16
                            negrito: true
                            Accessible.role: Accessible.Heading
                        }
                        Texto {
                            width: parent.width
                            text: Idioma.t("Reagem a eventos do trabalho: ferramenta, checkpoint, tarefa e cancelamento.")
                            fraco: true
                        }
                    }
                    Botao {
                        id: botaoNovo
                        objectName: "hooks-novo"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: "+  " + Idioma.t("Novo")
                        Accessible.name: Idioma.t("Novo hook")
                        onClicked: pagina.novoHook()
                    }
                }
                Texto {
                    objectName: "hooks-vazio"
                    visible: vm.hooks.length === 0
                    width: parent.width
                    text: Idioma.t("Nenhum hook ainda.")
                    fraco: true
                }
                Repeater {
                    model: vm.hooks
                    delegate: Rectangle {
                        id: linha
                        required property var modelData
                        objectName: "hook-" + modelData.id
                        width: coluna.width
                        height: Math.max(56, textos.implicitHeight + 20)
                        radius: 12
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Icone {
                            id: icone
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            nome: "raio"
                            cor: Tema.primaria
                            lado: Tema.tamanho(17)
                        }
                        Column {
                            id: textos
                            anchors { left: icone.right; leftMargin: 14; right: acoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Texto {
                                width: parent.width
                                text: linha.modelData.id
                                elide: Text.ElideRight
                                wrapMode: Text.NoWrap
                                tamanho: 14
                                negrito: true
                            }
                            Texto {
                                objectName: "hook-resumo-" + linha.modelData.id
                                width: parent.width
                                text: linha.modelData.acao + " · " + linha.modelData.eventos
                                fraco: true
                                tamanho: 12
                            }
                        }
                        Row {
                            id: acoes
                            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Interruptor {
                                objectName: "hook-chave-" + linha.modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                checked: linha.modelData.habilitado
                                Accessible.name: Idioma.t("Ligar") + " " + linha.modelData.id
                                onToggled: {
                                    vm.alternar(linha.modelData.id, checked)
                                    checked = Qt.binding(() => linha.modelData.habilitado)
                                }
                            }
                            BotaoDeFerramenta {
                                objectName: "hook-remover-" + linha.modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                icone: "lixeira"
                                dica: Idioma.t("Remover")
                                Accessible.name: Idioma.t("Remover") + " " + linha.modelData.id
                                onClicked: vm.remover(linha.modelData.id)
                            }
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                Item {
                    width: parent.width
                    height: Math.max(cabecalhoPlugins.implicitHeight, botoesPlugins.implicitHeight)
                    Column {
                        id: cabecalhoPlugins
                        anchors { left: parent.left; right: botoesPlugins.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Texto {
                            width: parent.width
                            text: Idioma.t("Plugins")
                            tamanho: 16
                            negrito: true
                            Accessible.role: Accessible.Heading
                        }
                        Texto {
                            width: parent.width
                            text: Idioma.t("Um plugin só agrupa o que já existe. Ele nasce desligado e nada é copiado ou renomeado.")
                            fraco: true
                        }
                    }
                    Row {
                        id: botoesPlugins
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        spacing: 4
                        Botao {
                            objectName: "plugins-loja"
                            icone: "extensao"
                            text: Idioma.t("Loja")
                            Accessible.name: Idioma.t("Loja")
                            onClicked: pagina.abrirLoja()
                        }
                        BotaoDeFerramenta {
                            objectName: "plugins-arquivo"
                            visible: vm.acoes.podeEscolherArquivo
                            anchors.verticalCenter: parent.verticalCenter
                            icone: "arquivo"
                            dica: Idioma.t("Instalar de um arquivo")
                            Accessible.name: Idioma.t("Instalar de um arquivo")
                            onClicked: vm.acoes.instalarDeArquivo()
                        }
                    }
                }
                Texto {
                    objectName: "plugins-vazio"
                    visible: vm.acoes.instalados.length === 0
                    width: parent.width
                    text: Idioma.t("Nenhum plugin instalado.")
                    fraco: true
                }
                Repeater {
                    model: vm.acoes.instalados
                    delegate: Rectangle {
                        id: plugin
                        required property var modelData
                        objectName: "plugin-" + modelData.id
                        width: coluna.width
                        height: Math.max(56, textosDoPlugin.implicitHeight + 20)
                        radius: 12
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Icone {
                            id: peca
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            nome: "peca"
                            lado: 20
                            Accessible.ignored: true
                        }
                        Column {
                            id: textosDoPlugin
                            anchors { left: peca.right; leftMargin: 14; right: acoesDoPlugin.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Texto { width: parent.width; text: plugin.modelData.titulo; tamanho: 14; negrito: true }
                            Texto {
                                objectName: "plugin-componentes-" + plugin.modelData.id
                                width: parent.width
                                text: plugin.modelData.componentes
                                fraco: true
                                tamanho: 12
                            }
                        }
                        Row {
                            id: acoesDoPlugin
                            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Interruptor {
                                objectName: "plugin-chave-" + plugin.modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                checked: plugin.modelData.habilitado
                                Accessible.name: Idioma.t("Ligar") + " " + plugin.modelData.titulo
                                onToggled: {
                                    vm.acoes.alternar(plugin.modelData.id, checked)
                                    checked = Qt.binding(() => plugin.modelData.habilitado)
                                }
                            }
                            BotaoDeFerramenta {
                                objectName: "plugin-remover-" + plugin.modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                icone: "lixeira"
                                dica: Idioma.t("Remover")
                                Accessible.name: Idioma.t("Remover") + " " + plugin.modelData.titulo
                                onClicked: vm.acoes.remover(plugin.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: dialogo
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoDeHook {
                estado: vm
                anchors.centerIn: parent
                width: Math.min(420, pagina.width - 32)
                height: Math.min(implicitHeight, pagina.height - 32)
            }
        }
    }

    Loader {
        id: revisao
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            FichaDoPlugin {
                estado: vm.acoes
                anchors.centerIn: parent
                width: Math.min(460, pagina.width - 32)
                height: Math.min(implicitHeight, pagina.height - 32)
            }
        }
    }
    Loader {
        id: link
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoDeLink {
                estado: vm.acoes
                anchors.centerIn: parent
                width: Math.min(460, pagina.width - 32)
            }
        }
    }
    Loader {
        id: loja
        objectName: "plugins-loja-pagina"
        anchors.fill: parent
        active: false
        z: 5
        sourceComponent: Component {
            LojaPluginsPage {
                estado: vm.acoes
                onVoltar: loja.active = false
                onPorLink: pagina.porLink()
            }
        }
        onLoaded: (loja.item as LojaPluginsPage).focar()
    }
    // The page under the store stays out of the Tab order.
    Binding { target: rolagem; property: "enabled"; value: !loja.active }

    BarraPassageira {
        id: barra
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
