import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Worktrees": where the isolated work areas of Code tasks live, the fetch
// and cleanup rules, and the areas now on this computer.
Rectangle {
    id: pagina
    objectName: "WorktreesPage"
    color: Tema.fundo
    WorktreesState {
        id: vm
        onAvisar: (texto) => barra.mostrar(texto)
        onSalvo: campoLimite.text = String(vm.limite)
        onRaizEscolhida: (pasta) => {
            campoRaiz.text = pasta
            pagina.salvar()
        }
    }
    readonly property WorktreesState estado: vm
    property string _aRemover: ""

    function salvar() { vm.salvar(campoRaiz.text, campoLimite.text) }

    // A divider between the rows of a framed block.
    component Divisor: Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
    // One switch row: its title and text, the switch at the end.
    component LinhaComChave: Item {
        id: linhaChave
        property string titulo: ""
        property string texto: ""
        property bool valor: false
        property string nomeDaChave: ""
        signal alternada(bool ligada)
        width: parent.width
        height: Math.max(60, textosDaLinha.implicitHeight + 24)
        Column {
            id: textosDaLinha
            anchors { left: parent.left; leftMargin: 14; right: chaveDaLinha.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 2
            RotuloDoAjuste { width: parent.width; text: linhaChave.titulo; tamanho: 14; negrito: true }
            RotuloDoAjuste { width: parent.width; text: linhaChave.texto; tamanho: 12; fraco: true }
        }
        Interruptor {
            id: chaveDaLinha
            objectName: linhaChave.nomeDaChave
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            checked: linhaChave.valor
            Accessible.name: linhaChave.titulo
            // Shows the stored value again once the write is read back.
            onToggled: {
                linhaChave.alternada(checked)
                checked = Qt.binding(() => linhaChave.valor)
            }
        }
    }

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 880
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 12

                RotuloDoAjuste {
                    objectName: "worktrees-titulo"
                    width: parent.width
                    text: Idioma.t("Isolamento de tarefas")
                    tamanho: 18
                    titulo: true
                }
                RotuloDoAjuste {
                    width: parent.width
                    text: Idioma.t("Cada tarefa de Código trabalha fora do projeto real. O Vexora só promove as alterações depois da verificação final.")
                    fraco: true
                }

                Rectangle {
                    width: parent.width
                    height: bloco.implicitHeight
                    radius: 12
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Column {
                        id: bloco
                        width: parent.width

                        // The root: an empty field shows where areas go.
                        Item {
                            width: parent.width
                            height: colunaRaiz.implicitHeight + 24
                            Column {
                                id: colunaRaiz
                                x: 14
                                y: 12
                                width: parent.width - 28
                                spacing: 6
                                RotuloDoAjuste { width: parent.width; text: Idioma.t("Raiz das worktrees"); tamanho: 14; negrito: true }
                                Row {
                                    width: parent.width
                                    spacing: 4
                                    CampoDeTexto {
                                        id: campoRaiz
                                        objectName: "worktrees-raiz"
                                        width: parent.width - escolher.width - restaurar.width - 8
                                        text: vm.raizGuardada
                                        font.family: Tema.mono
                                        font.pixelSize: Tema.tamanho(13)
                                        color: Tema.sobreSuperficie
                                        selectByMouse: true
                                        Accessible.name: Idioma.t("Raiz das worktrees")
                                        Accessible.description: text === "" ? vm.raizResolvida : ""
                                        Keys.onReturnPressed: pagina.salvar()
                                        Keys.onEnterPressed: pagina.salvar()
                                        background: Rectangle {
                                            radius: Tema.raioDoCampo
                                            color: Tema.superficieAlta
                                            border.color: campoRaiz.activeFocus ? Tema.primaria : "transparent"
                                        }
                                        // The field's own placeholder is out of a screen reader's reach.
                                        Label {
                                            objectName: "worktrees-raiz-padrao"
                                            visible: campoRaiz.text === "" && !campoRaiz.preeditText
                                            anchors { left: parent.left; leftMargin: campoRaiz.leftPadding; right: parent.right; rightMargin: campoRaiz.rightPadding; verticalCenter: parent.verticalCenter }
                                            text: vm.raizResolvida
                                            elide: Text.ElideMiddle
                                            textFormat: Text.PlainText
                                            color: Tema.sobreSuperficieVariante
                                            font: campoRaiz.font
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: text
                                        }
                                    }
                                    BotaoDeFerramenta {
                                        id: escolher
                                        objectName: "worktrees-escolher"
                                        visible: vm.temEscolhaDePasta
                                        width: visible ? implicitWidth : 0
                                        enabled: !vm.salvando
                                        icone: "pasta"
                                        font.pixelSize: Tema.tamanho(16)
                                        dica: Idioma.t("Escolher pasta")
                                        Accessible.name: Idioma.t("Escolher pasta")
                                        onClicked: vm.escolherRaiz()
                                    }
                                    BotaoDeFerramenta {
                                        id: restaurar
                                        objectName: "worktrees-restaurar"
                                        enabled: !vm.salvando
                                        icone: "desfazer"
                                        font.pixelSize: Tema.tamanho(16)
                                        dica: Idioma.t("Restaurar padrão")
                                        Accessible.name: Idioma.t("Restaurar padrão")
                                        onClicked: {
                                            campoRaiz.text = ""
                                            pagina.salvar()
                                        }
                                    }
                                }
                                RotuloDoAjuste {
                                    width: parent.width
                                    text: Idioma.t("Deixe em branco para usar a pasta segura padrão do Vexora.")
                                    tamanho: 12
                                    fraco: true
                                }
                            }
                        }
                        Divisor {}
                        LinhaComChave {
                            nomeDaChave: "worktrees-buscar-upstream"
                            titulo: Idioma.t("Buscar upstream antes de criar")
                            texto: Idioma.t("Quando houver remoto Git, faz fetch antes de abrir a nova área. Falha de rede não bloqueia o trabalho local.")
                            valor: vm.buscarUpstream
                            onAlternada: (ligada) => vm.definirBuscarUpstream(ligada)
                        }
                        Divisor {}
                        LinhaComChave {
                            nomeDaChave: "worktrees-limpeza"
                            titulo: Idioma.t("Limpar worktrees antigas automaticamente")
                            texto: Idioma.t("Só remove áreas limpas e descartáveis. Alterações, conflitos e retomadas são sempre preservados.")
                            valor: vm.limpezaAutomatica
                            onAlternada: (ligada) => vm.definirLimpezaAutomatica(ligada)
                        }
                        Divisor {}
                        Item {
                            width: parent.width
                            height: Math.max(60, textosDoLimite.implicitHeight + 24)
                            Column {
                                id: textosDoLimite
                                anchors { left: parent.left; leftMargin: 14; right: campoLimite.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                                spacing: 2
                                RotuloDoAjuste { width: parent.width; text: Idioma.t("Limite de áreas limpas"); tamanho: 14; negrito: true }
                                RotuloDoAjuste { width: parent.width; text: Idioma.t("Áreas preservadas não entram neste limite."); tamanho: 12; fraco: true }
                            }
                            CampoDeTexto {
                                id: campoLimite
                                objectName: "worktrees-limite"
                                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                                width: 72
                                text: String(vm.limite)
                                horizontalAlignment: TextInput.AlignHCenter
                                inputMethodHints: Qt.ImhDigitsOnly
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                color: Tema.sobreSuperficie
                                selectByMouse: true
                                Accessible.name: Idioma.t("Limite de áreas limpas")
                                Keys.onReturnPressed: pagina.salvar()
                                Keys.onEnterPressed: pagina.salvar()
                                background: Rectangle {
                                    radius: Tema.raioDoCampo
                                    color: Tema.superficieAlta
                                    border.color: campoLimite.activeFocus ? Tema.primaria : "transparent"
                                }
                            }
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: Math.max(cabecalhoDaLista.implicitHeight, atualizar.implicitHeight)
                    RotuloDoAjuste {
                        id: cabecalhoDaLista
                        objectName: "worktrees-contagem"
                        anchors { left: parent.left; right: atualizar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Áreas neste computador") + " · " + vm.areas.length
                        tamanho: 15
                        titulo: true
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "worktrees-atualizar"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        enabled: !vm.carregando
                        icone: "atualizar"
                        font.pixelSize: Tema.tamanho(16)
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar()
                    }
                }
                BarraDeProgresso {
                    objectName: "worktrees-carregando"
                    visible: vm.carregando
                    width: parent.width
                    indeterminate: true
                    Accessible.name: Idioma.t("Carregando")
                }
                RotuloDoAjuste {
                    objectName: "worktrees-vazio"
                    visible: !vm.carregando && vm.areas.length === 0
                    width: parent.width
                    text: Idioma.t("Nenhuma worktree ainda.")
                    fraco: true
                }
                Rectangle {
                    objectName: "worktrees-lista"
                    visible: !vm.carregando && vm.areas.length > 0
                    width: parent.width
                    height: visible ? linhas.implicitHeight : 0
                    radius: 12
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Column {
                        id: linhas
                        width: parent.width
                        Repeater {
                            model: vm.areas
                            delegate: Item {
                                id: linhaDaArea
                                required property var modelData
                                required property int index
                                objectName: "worktree-" + modelData.nome
                                width: linhas.width
                                height: 60
                                Rectangle {
                                    visible: linhaDaArea.index > 0
                                    width: parent.width
                                    height: 1
                                    color: Tema.contornoVariante
                                }
                                Icone {
                                    id: iconeDaArea
                                    objectName: "worktree-icone-" + linhaDaArea.modelData.nome
                                    x: 14
                                    width: 24
                                    anchors.verticalCenter: parent.verticalCenter
                                    nome: linhaDaArea.modelData.ehWorktree ? "ramo" : "pasta"
                                    cor: linhaDaArea.modelData.preservada ? Tema.aviso : Tema.sobreSuperficieVariante
                                    lado: 23
                                    Accessible.ignored: true
                                }
                                Column {
                                    anchors { left: iconeDaArea.right; leftMargin: 14; right: fim.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Label {
                                        width: parent.width
                                        text: linhaDaArea.modelData.nome
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Tema.sobreSuperficie
                                        font.family: Tema.mono
                                        font.pixelSize: Tema.tamanho(13)
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                    }
                                    Label {
                                        width: parent.width
                                        text: linhaDaArea.modelData.tipo + " · " + linhaDaArea.modelData.data
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(12)
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                    }
                                }
                                Row {
                                    id: fim
                                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    spacing: 4
                                    Etiqueta {
                                        objectName: "worktree-estado-" + linhaDaArea.modelData.nome
                                        anchors.verticalCenter: parent.verticalCenter
                                        texto: linhaDaArea.modelData.preservada ? Idioma.t("Preservada") : Idioma.t("Limpa")
                                        atencao: linhaDaArea.modelData.preservada
                                    }
                                    BotaoDeFerramenta {
                                        objectName: "worktree-abrir-" + linhaDaArea.modelData.nome
                                        icone: "abrirFora"
                                        font.pixelSize: Tema.tamanho(16)
                                        dica: Idioma.t("Abrir pasta")
                                        Accessible.name: Idioma.t("Abrir pasta") + " " + linhaDaArea.modelData.nome
                                        onClicked: vm.abrir(linhaDaArea.modelData.caminho)
                                    }
                                    BotaoDeFerramenta {
                                        objectName: "worktree-remover-" + linhaDaArea.modelData.nome
                                        visible: !linhaDaArea.modelData.preservada
                                        width: visible ? implicitWidth : 0
                                        icone: "lixeira"
                                        font.pixelSize: Tema.tamanho(14)
                                        dica: Idioma.t("Remover")
                                        Accessible.name: Idioma.t("Remover") + " " + linhaDaArea.modelData.nome
                                        onClicked: {
                                            pagina._aRemover = linhaDaArea.modelData.caminho
                                            confirmar.active = true
                                            const d = confirmar.item as DialogoVexora
                                            d.open()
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

    Loader {
        id: confirmar
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "worktrees-confirmar"
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Remover esta worktree limpa?")
                focoInicial: cancelar
                RotuloDoAjuste {
                    width: dialogo.availableWidth
                    text: Idioma.t("Somente esta área descartável será removida. O projeto original não será alterado.")
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "worktrees-remover"
                        text: Idioma.t("Remover")
                        highlighted: true
                        perigo: true
                        onClicked: {
                            dialogo.close()
                            vm.remover(pagina._aRemover)
                        }
                    }
                    Botao {
                        id: cancelar
                        objectName: "worktrees-cancelar"
                        text: Idioma.t("Cancelar")
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
