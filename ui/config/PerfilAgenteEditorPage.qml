import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// The agent profile editor over the list: checked only on "Salvar"; a
// refused save keeps every choice.
Rectangle {
    id: editor
    objectName: "PerfilAgenteEditorPage"
    color: Tema.fundo
    PerfilAgenteEditorState {
        id: vm
        onFechar: editor.fechar()
        onAviso: (texto) => editor.aviso(texto)
    }
    readonly property PerfilAgenteEditorState estado: vm
    signal fechar()
    signal aviso(string texto)

    function abrir(id: string, projeto: string) {
        vm.abrir(id, projeto)
        nome.text = vm.nome
        descricao.text = vm.descricao
        prompt.text = vm.systemPrompt
        nome.forceActiveFocus()
    }
    Keys.onEscapePressed: if (!vm.salvando) editor.fechar()

    component Titulo: RotuloDoAjuste { width: parent.width; negrito: true; tamanho: 13 }
    component Erro: Label {
        width: parent.width
        visible: text !== ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.erro
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Escolha: ListaSuspensa {
        id: escolha
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        palette.button: Tema.superficieAlta
        palette.buttonText: Tema.sobreSuperficie
        palette.base: Tema.superficie
        palette.text: Tema.sobreSuperficie
        background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: escolha.visualFocus ? Tema.primaria : "transparent" }
    }
    component Campo: CampoDeTexto {
        color: Tema.sobreSuperficie
        placeholderTextColor: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        background: Rectangle { implicitHeight: 38; radius: 10; color: Tema.superficieAlta; border.color: parent.activeFocus ? Tema.primaria : "transparent" }
    }
    component Chave: Item {
        id: chave
        property string titulo: ""
        property string descricao: ""
        property alias ligada: interruptor.checked
        property alias nomeDoObjeto: interruptor.objectName
        signal alternou(bool v)
        width: parent.width
        height: Math.max(textos.implicitHeight, interruptor.implicitHeight)
        Column {
            id: textos
            anchors { left: parent.left; right: interruptor.left; rightMargin: 12 }
            spacing: 2
            RotuloDoAjuste { width: parent.width; text: chave.titulo; negrito: true }
            RotuloDoAjuste { width: parent.width; text: chave.descricao; fraco: true; tamanho: 12 }
        }
        Interruptor {
            id: interruptor
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            Accessible.name: chave.titulo
            onToggled: chave.alternou(checked)
        }
    }

    Rectangle {
        id: barra
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        color: Tema.barraDoApp
        RotuloDoAjuste {
            objectName: "perfil-agente-titulo"
            anchors { left: parent.left; leftMargin: 20; right: parent.right; verticalCenter: parent.verticalCenter }
            text: vm.novo ? Idioma.t("Novo perfil de agente") : Idioma.t("Editar perfil de agente")
            titulo: true
            tamanho: 15
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }

    Flickable {
        id: rolo
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: rodape.top }
        contentHeight: miolo.implicitHeight + 40
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 900
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 12
                RotuloDoAjuste {
                    width: parent.width
                    text: Idioma.t("Defina como este especialista trabalha. As permissões finais sempre serão a interseção entre o chat e este perfil.")
                    fraco: true
                }
                Flow {
                    width: parent.width
                    spacing: 16
                    Column {
                        width: Math.min(310, parent.width)
                        spacing: 4
                        Titulo { text: Idioma.t("Nome") }
                        Campo {
                            id: nome
                            objectName: "perfil-agente-nome"
                            width: parent.width
                            Accessible.name: Idioma.t("Nome")
                            onTextEdited: vm.nome = text
                        }
                        Erro { objectName: "perfil-agente-erro-nome"; text: vm.erroNome }
                    }
                    Column {
                        width: Math.min(360, parent.width)
                        spacing: 4
                        Titulo { text: Idioma.t("Cor") }
                        Row {
                            spacing: 8
                            Repeater {
                                model: vm.paleta
                                AbstractButton {
                                    id: amostra
                                    required property var modelData
                                    required property int index
                                    objectName: "perfil-cor-" + modelData.valor
                                    width: 30; height: 30
                                    checkable: true
                                    checked: vm.cor === modelData.valor
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: Idioma.t("Cor") + " " + (index + 1)
                                    Accessible.checked: checked
                                    Accessible.onPressAction: vm.cor = modelData.valor
                                    onClicked: vm.cor = modelData.valor
                                    background: Rectangle {
                                        radius: 15
                                        color: amostra.modelData.cor
                                        border.width: amostra.checked || amostra.visualFocus ? 3 : 0
                                        border.color: Tema.sobreSuperficie
                                    }
                                }
                            }
                        }
                    }
                }
                Titulo { text: Idioma.t("Descrição") }
                Campo {
                    id: descricao
                    objectName: "perfil-agente-descricao"
                    width: parent.width
                    placeholderText: Idioma.t("Descrição curta mostrada ao modelo")
                    Accessible.name: Idioma.t("Descrição")
                    onTextEdited: vm.descricao = text
                }
                Titulo { text: Idioma.t("Escopo") }
                Row {
                    spacing: 8
                    Botao {
                        objectName: "perfil-escopo-usuario"
                        icone: "pessoa"
                        text: Idioma.t("Usuário")
                        Accessible.name: Idioma.t("Usuário")
                        highlighted: !vm.escopoProjeto
                        onClicked: vm.escopoProjeto = false
                    }
                    Botao {
                        objectName: "perfil-escopo-projeto"
                        icone: "pasta"
                        text: Idioma.t("Projeto")
                        Accessible.name: Idioma.t("Projeto")
                        enabled: vm.projetos.length > 0
                        highlighted: vm.escopoProjeto
                        onClicked: vm.escopoProjeto = true
                    }
                }
                Column {
                    visible: vm.escopoProjeto
                    width: parent.width
                    spacing: 4
                    Titulo { text: Idioma.t("Projeto") }
                    Escolha {
                        objectName: "perfil-agente-projeto"
                        width: Math.min(parent.width, 420)
                        model: vm.projetos
                        currentIndex: vm.indiceDoProjeto
                        displayText: currentIndex < 0 ? "" : currentText
                        Accessible.name: Idioma.t("Projeto")
                        onActivated: (i) => { vm.escolherProjeto(i); currentIndex = Qt.binding(() => vm.indiceDoProjeto) }
                    }
                }
                Titulo { text: Idioma.t("Modelo") }
                Escolha {
                    objectName: "perfil-agente-modo-modelo"
                    width: Math.min(parent.width, 420)
                    model: [Idioma.t("Herdar da conversa"), Idioma.t("Usar modelo fixo")]
                    currentIndex: vm.modeloFixo ? 1 : 0
                    Accessible.name: Idioma.t("Modelo")
                    onActivated: (i) => { vm.modeloFixo = i === 1; currentIndex = Qt.binding(() => vm.modeloFixo ? 1 : 0) }
                }
                Column {
                    visible: vm.modeloFixo
                    width: parent.width
                    spacing: 4
                    Titulo { text: Idioma.t("Provedor") }
                    Escolha {
                        objectName: "perfil-agente-provedor"
                        width: Math.min(parent.width, 420)
                        model: vm.provedores
                        textRole: "nome"
                        currentIndex: vm.indiceDoProvedor
                        displayText: currentIndex < 0 ? "" : currentText
                        Accessible.name: Idioma.t("Provedor")
                        onActivated: (i) => { vm.escolherProvedor(i); currentIndex = Qt.binding(() => vm.indiceDoProvedor) }
                    }
                    Erro { objectName: "perfil-agente-erro-provedor"; text: vm.erroProvedor }
                    Titulo { text: Idioma.t("Modelo fixo") }
                    Escolha {
                        objectName: "perfil-agente-modelo"
                        width: Math.min(parent.width, 420)
                        model: vm.modelos
                        currentIndex: vm.indiceDoModelo
                        displayText: currentIndex < 0 ? "" : currentText
                        Accessible.name: Idioma.t("Modelo fixo")
                        onActivated: (i) => { vm.escolherModelo(i); currentIndex = Qt.binding(() => vm.indiceDoModelo) }
                    }
                    Erro { objectName: "perfil-agente-erro-modelo"; text: vm.erroModelo }
                }
                Chave {
                    titulo: Idioma.t("Restringir ferramentas")
                    descricao: Idioma.t("Desligado herda todas as ferramentas do chat. Ligado permite somente as marcadas abaixo.")
                    nomeDoObjeto: "perfil-agente-restringir"
                    ligada: vm.restringirFerramentas
                    onAlternou: (v) => vm.restringirFerramentas = v
                }
                Rectangle {
                    visible: vm.restringirFerramentas
                    width: parent.width
                    height: fichas.implicitHeight + 24
                    radius: Tema.raioDoCartao
                    color: "transparent"
                    border.color: Tema.contornoVariante
                    Flow {
                        id: fichas
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        RotuloDoAjuste {
                            visible: vm.ferramentas.length === 0
                            text: Idioma.t("Nenhuma ferramenta disponível neste aparelho.")
                            fraco: true
                        }
                        Repeater {
                            model: vm.restringirFerramentas ? vm.ferramentas : []
                            FichaDoAjuste {
                                required property var modelData
                                objectName: "perfil-ferramenta-" + modelData.nome
                                rotulo: modelData.rotulo
                                checked: modelData.marcada
                                onToggled: vm.alternarFerramenta(modelData.nome, checked)
                            }
                        }
                    }
                }
                Titulo { text: Idioma.t("System prompt") }
                AreaDeRolagem {
                    width: parent.width
                    height: Math.min(10, Math.max(4, prompt.lineCount)) * 20 + 16
                    AreaDeTexto {
                        id: prompt
                        objectName: "perfil-agente-system-prompt"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: Idioma.t("Descreva o papel e as regras deste agente...")
                        placeholderTextColor: Tema.sobreSuperficieVariante
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.name: Idioma.t("System prompt")
                        background: Rectangle { radius: 10; color: Tema.superficieAlta; border.color: prompt.activeFocus ? Tema.primaria : "transparent" }
                        onTextChanged: vm.systemPrompt = text
                    }
                }
                Chave {
                    titulo: Idioma.t("Injetar AGENTS.md")
                    descricao: Idioma.t("Inclui as instruções AGENTS.md aplicáveis ao projeto, além das regras normais do Vexora.")
                    nomeDoObjeto: "perfil-agente-injetar-agents"
                    ligada: vm.injetarAgentsMd
                    onAlternou: (v) => vm.injetarAgentsMd = v
                }
            }
        }
    }

    Rectangle {
        id: rodape
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 64
        color: Tema.barraDoApp
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Tema.contornoVariante }
        Row {
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            spacing: 8
            Botao {
                objectName: "cancelar-perfil-agente"
                text: Idioma.t("Cancelar")
                enabled: !vm.salvando
                onClicked: editor.fechar()
            }
            Botao {
                objectName: "salvar-perfil-agente"
                text: vm.salvando ? Idioma.t("Salvando…") : Idioma.t("Salvar")
                highlighted: true
                enabled: !vm.salvando
                onClicked: vm.salvar()
            }
        }
    }
}
