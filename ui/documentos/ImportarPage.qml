import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos

// "Importar histórico": the chats other AI coding tools keep on this
// computer, one source at a time, picked and brought in.
Rectangle {
    id: pagina
    objectName: "ImportarPage"
    color: Tema.fundo
    ImportarState {
        id: vm
        onImportado: (escritas) => barra.mostrar(escritas > 0
            ? escritas + " " + Idioma.t("conversas novas ou atualizadas")
            : Idioma.t("Nada duplicado: este histórico já estava no Vexora."))
        onFalhou: (motivo) => barra.mostrar(Idioma.t("Não consegui importar: ") + motivo)
    }
    readonly property ImportarState estado: vm
    readonly property var icones: ({ "claude-code": "terminal", "codex": "brilho", "gemini-cli": "estrela" })
    function iconeDe(id: string): string { return icones[id] || "codigo" }

    component Texto: Text {
        property bool fraco: false
        property int tamanho: 13
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    BotaoDeFerramenta {
        id: procurarDeNovo
        objectName: "importar-procurar-novamente"
        visible: vm.fonteAberta === ""
        enabled: !vm.carregando
        z: 2
        anchors { right: parent.right; rightMargin: 16; top: parent.top; topMargin: 10 }
        icone: "atualizar"
        dica: Idioma.t("Procurar novamente")
        Accessible.name: Idioma.t("Procurar novamente")
        onClicked: vm.procurar()
    }

    IndicadorDeEspera {
        objectName: "importar-carregando"
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }

    // The sources found.
    Flickable {
        id: listaDeFontes
        objectName: "importar-fontes"
        visible: !vm.carregando && vm.fonteAberta === ""
        anchors.fill: parent
        contentHeight: colunaDasFontes.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            width: listaDeFontes.width
            larguraMaxima: 860
            Column {
                id: colunaDasFontes
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 12
                Texto {
                    width: parent.width
                    tamanho: 18
                    font.weight: Font.Bold
                    rightPadding: 40
                    text: Idioma.t("Traga seus chats de outros aplicativos de IA para o Vexora.")
                    Accessible.role: Accessible.Heading
                }
                Texto {
                    width: parent.width
                    fraco: true
                    text: Idioma.t("A busca é local e somente leitura. Ferramentas, tokens, comandos e raciocínio privado não são copiados.")
                }
                Texto {
                    topPadding: 8
                    font.weight: Font.DemiBold
                    text: Idioma.t("Sincronização automática")
                    Accessible.role: Accessible.Heading
                }
                Rectangle {
                    width: parent.width
                    height: linhaDaChave.implicitHeight + 24
                    radius: Tema.raioDoCartao
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Item {
                        id: linhaDaChave
                        x: 16
                        y: 12
                        width: parent.width - 32
                        implicitHeight: Math.max(textosDaChave.implicitHeight, chave.implicitHeight)
                        Column {
                            id: textosDaChave
                            anchors { left: parent.left; right: chave.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Texto {
                                width: parent.width
                                font.weight: Font.DemiBold
                                text: Idioma.t("Manter importações sincronizadas")
                            }
                            Texto {
                                width: parent.width
                                fraco: true
                                tamanho: 12
                                text: Idioma.t("Depois de importar uma origem, traz chats novos e atualizações ao abrir o Vexora.")
                            }
                        }
                        Interruptor {
                            id: chave
                            objectName: "importar-sincronizar"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            checked: vm.sincronizar
                            Accessible.name: Idioma.t("Manter importações sincronizadas")
                            onToggled: {
                                vm.sincronizar = checked
                                checked = Qt.binding(() => vm.sincronizar)
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(tituloAchados.implicitHeight, buscaAutomatica.implicitHeight)
                    Texto {
                        id: tituloAchados
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        font.weight: Font.DemiBold
                        text: Idioma.t("Encontrado neste computador")
                        Accessible.role: Accessible.Heading
                    }
                    Botao {
                        id: buscaAutomatica
                        objectName: "importar-busca-automatica"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        icone: "busca"
                        text: Idioma.t("Busca automática")
                        Accessible.name: Idioma.t("Busca automática")
                        onClicked: vm.procurar()
                    }
                }
                Texto {
                    objectName: "importar-nada"
                    visible: vm.fontes.length === 0
                    width: parent.width
                    topPadding: 24
                    horizontalAlignment: Text.AlignHCenter
                    fraco: true
                    text: Idioma.t("Não achei históricos compatíveis. Procuro Claude Code, OpenAI Codex e Gemini CLI.")
                }
                Rectangle {
                    visible: vm.fontes.length > 0
                    width: parent.width
                    height: colunaDeFontes.implicitHeight
                    radius: Tema.raioDoCartao
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    clip: true
                    Column {
                        id: colunaDeFontes
                        width: parent.width
                        Repeater {
                            model: vm.fontes
                            delegate: LinhaVexora {
                                id: linhaDaFonte
                                required property var modelData
                                required property int index
                                objectName: "importar-fonte-" + modelData.id
                                width: colunaDeFontes.width
                                height: 64
                                Accessible.name: modelData.rotulo + ", " + modelData.quantidade + " " + Idioma.t("conversas encontradas")
                                Accessible.onPressAction: clicked()
                                onClicked: vm.abrir(modelData.id)
                                background: Rectangle {
                                    color: linhaDaFonte.hovered ? Tema.pairar : "transparent"
                                    Rectangle {
                                        visible: linhaDaFonte.index > 0
                                        anchors { left: parent.left; right: parent.right; top: parent.top }
                                        height: 1
                                        color: Tema.contornoVariante
                                    }
                                }
                                contentItem: Item {
                                    Icone {
                                        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                                        nome: pagina.iconeDe(linhaDaFonte.modelData.id)
                                        cor: Tema.primaria
                                        lado: 20
                                    }
                                    Column {
                                        anchors { left: parent.left; leftMargin: 40; right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
                                        Texto {
                                            width: parent.width
                                            font.weight: Font.DemiBold
                                            wrapMode: Text.NoWrap
                                            elide: Text.ElideRight
                                            text: linhaDaFonte.modelData.rotulo
                                        }
                                        Texto {
                                            width: parent.width
                                            fraco: true
                                            tamanho: 12
                                            text: linhaDaFonte.modelData.quantidade + " " + Idioma.t("conversas encontradas")
                                        }
                                    }
                                    Row {
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        spacing: 8
                                        Icone {
                                            objectName: "importar-sincronizada-" + linhaDaFonte.modelData.id
                                            visible: linhaDaFonte.modelData.sincronizada
                                            nome: "sync"
                                            cor: Tema.primaria
                                            lado: 16
                                            Accessible.ignored: false
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: Idioma.t("Sincronizada")
                                        }
                                        Label {
                                            text: "\u203A"
                                            color: Tema.sobreSuperficieVariante
                                            font.pixelSize: Tema.tamanho(20)
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // One source's conversations.
    Item {
        id: vistaDaFonte
        objectName: "importar-fonte-aberta"
        visible: !vm.carregando && vm.fonteAberta !== ""
        anchors.fill: parent
        Miolo {
            anchors.fill: parent
            larguraMaxima: 860
            Column {
                id: cabeca
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 10
                Row {
                    spacing: 8
                    BotaoDeFerramenta {
                        id: voltar
                        objectName: "importar-voltar"
                        anchors.verticalCenter: parent.verticalCenter
                        icone: "voltar"
                        dica: Idioma.t("Voltar")
                        Accessible.name: Idioma.t("Voltar")
                        onClicked: vm.voltar()
                    }
                    Icone {
                        anchors.verticalCenter: parent.verticalCenter
                        nome: pagina.iconeDe(vm.fonteAberta)
                        cor: Tema.primaria
                        lado: 20
                    }
                    Texto {
                        anchors.verticalCenter: parent.verticalCenter
                        tamanho: 16
                        font.weight: Font.Bold
                        text: vm.rotuloAberto
                        Accessible.role: Accessible.Heading
                    }
                }
                CampoDeTexto {
                    id: busca
                    objectName: "importar-busca"
                    width: parent.width
                    height: 42
                    text: vm.busca
                    onTextEdited: vm.busca = text
                    leftPadding: 32
                    rightPadding: limpar.visible ? 36 : 12
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.name: Idioma.t("Buscar conversa")
                    background: Rectangle {
                        radius: Tema.raioDoCampo
                        color: Tema.superficieAlta
                        border.color: busca.activeFocus ? Tema.primaria : "transparent"
                    }
                    Icone {
                        anchors { left: parent.left; leftMargin: 11; verticalCenter: parent.verticalCenter }
                        nome: "busca"
                        cor: Tema.sobreSuperficieVariante
                    }
                    Label {
                        visible: busca.text === "" && !busca.preeditText
                        anchors { left: parent.left; leftMargin: busca.leftPadding; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Buscar conversa")
                        color: Tema.sobreSuperficieVariante
                        font: busca.font
                        Accessible.ignored: true
                    }
                    BotaoDeFerramenta {
                        id: limpar
                        objectName: "importar-limpar-busca"
                        visible: busca.text !== ""
                        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                        icone: "buscaFechar"
                        dica: Idioma.t("Limpar busca")
                        Accessible.name: Idioma.t("Limpar busca")
                        onClicked: vm.busca = ""
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(contagem.implicitHeight, selecionarVisiveis.implicitHeight)
                    Texto {
                        id: contagem
                        objectName: "importar-contagem"
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        fraco: true
                        text: vm.conversas.length + " " + Idioma.t("conversas")
                    }
                    Botao {
                        id: selecionarVisiveis
                        objectName: "importar-selecionar-visiveis"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        enabled: vm.conversas.length > 0 && !vm.importando
                        text: Idioma.t("Selecionar visíveis")
                        onClicked: vm.selecionarVisiveis()
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
            }
            Texto {
                objectName: "importar-nenhuma"
                visible: vm.conversas.length === 0
                anchors { left: parent.left; right: parent.right; top: cabeca.bottom; topMargin: 32 }
                horizontalAlignment: Text.AlignHCenter
                fraco: true
                text: Idioma.t("Nenhuma conversa encontrada.")
            }
            ListView {
                id: lista
                objectName: "importar-conversas"
                anchors { left: parent.left; right: parent.right; top: cabeca.bottom; bottom: parent.bottom; leftMargin: 16; rightMargin: 16; bottomMargin: rodape.visible ? rodape.height : 0 }
                clip: true
                model: vm.conversas
                ScrollBar.vertical: BarraDeRolagem {}
                delegate: LinhaDeMarcar {
                    id: linha
                    required property var modelData
                    required property int index
                    objectName: "importar-conversa-" + index
                    width: lista.width
                    checked: modelData.selecionada
                    enabled: !vm.importando
                    Accessible.name: modelData.titulo + (modelData.jaImportada ? ", " + Idioma.t("Já importada") : "")
                        + ", " + modelData.mensagens + " " + Idioma.t("mensagens")
                    Accessible.onPressAction: toggled()
                    onToggled: {
                        vm.alternar(modelData.arquivo)
                        checked = Qt.binding(() => linha.modelData.selecionada)
                    }
                    palette.base: Tema.superficie
                    palette.mid: Tema.sobreSuperficieVariante
                    palette.text: Tema.sobreSuperficie
                    palette.windowText: Tema.sobreSuperficie
                    background: Rectangle {
                        color: linha.hovered ? Tema.pairar : "transparent"
                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: Tema.contornoVariante
                        }
                    }
                    contentItem: Column {
                        rightPadding: linha.indicator.width + 12
                        spacing: 2
                        Row {
                            width: parent.width - parent.rightPadding
                            spacing: 8
                            Texto {
                                width: Math.min(implicitWidth, parent.width - (linha.modelData.jaImportada ? 110 : 0))
                                font.weight: Font.DemiBold
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: linha.modelData.titulo
                                Accessible.ignored: true
                            }
                            Label {
                                objectName: "importar-ja-importada-" + linha.index
                                visible: linha.modelData.jaImportada
                                anchors.verticalCenter: parent.verticalCenter
                                text: Idioma.t("Já importada")
                                color: Tema.primaria
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(11)
                                font.weight: Font.DemiBold
                                Accessible.ignored: true
                            }
                        }
                        Texto {
                            fraco: true
                            tamanho: 12
                            text: linha.modelData.mensagens + " " + Idioma.t("mensagens") + " · " + linha.modelData.data
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
        Rectangle {
            id: rodape
            objectName: "importar-rodape"
            visible: vm.selecionadas > 0
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: colunaDoRodape.implicitHeight + 24
            color: Tema.barraDoApp
            Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Tema.contornoVariante }
            Column {
                id: colunaDoRodape
                x: 24
                y: 12
                width: parent.width - 48
                spacing: 8
                BarraDeProgresso {
                    objectName: "importar-progresso"
                    visible: vm.importando
                    width: parent.width
                    from: 0
                    to: Math.max(1, vm.total)
                    value: vm.feitas
                    indeterminate: vm.total === 0
                    Accessible.name: Idioma.t("Importando")
                }
                Texto {
                    objectName: "importar-progresso-texto"
                    visible: vm.importando
                    text: Idioma.t("Importando") + " " + vm.feitas + "/" + vm.total
                }
                Botao {
                    objectName: "importar-botao"
                    anchors.right: parent.right
                    highlighted: true
                    enabled: !vm.importando
                    icone: "baixar"
                    text: Idioma.t("Importar") + " " + vm.selecionadas
                    Accessible.name: Idioma.t("Importar") + " " + vm.selecionadas
                    onClicked: vm.importar()
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "importar-aviso"
        z: 3
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
