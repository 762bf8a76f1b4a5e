import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Servidores de pesquisa": the house's automatic search or the person's
// own servers, and when the assistant searches.
Rectangle {
    id: pagina
    objectName: "PesquisaWebPage"
    color: Tema.fundo
    PesquisaWebState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
        onFormularioAberto: {
            formulario.active = true
            const d = formulario.item as DialogoVexora
            d.preparar()
            d.open()
        }
        onFormularioFechado: if (formulario.item) (formulario.item as DialogoVexora).close()
    }
    readonly property PesquisaWebState estado: vm
    property string _aRemover: ""
    property string _nomeARemover: ""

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

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 96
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
                RotuloDoAjuste { width: parent.width; text: Idioma.t("Pesquisa na internet"); titulo: true; tamanho: 17 }
                RotuloDoAjuste {
                    width: parent.width
                    text: Idioma.t("Use a pesquisa automática da casa ou conecte a sua própria API. O servidor escolhido vale para qualquer modelo com suporte a ferramentas.")
                    fraco: true
                }
                CartaoDoAjuste {
                    width: parent.width
                    titulo: Idioma.t("Quando pesquisar")
                    Repeater {
                        model: [
                            { valor: "auto", titulo: Idioma.t("Automática"), texto: Idioma.t("A IA pesquisa quando a resposta depende de informação atual.") },
                            { valor: "on", titulo: Idioma.t("Ligada"), texto: Idioma.t("Mantém a pesquisa disponível em toda mensagem.") },
                            { valor: "off", titulo: Idioma.t("Desligada"), texto: Idioma.t("Não pesquisa, e a IA não pode pedir para pesquisar.") }
                        ]
                        BotaoDeOpcao {
                            required property var modelData
                            objectName: "pesquisa-modo-" + modelData.valor
                            width: parent.width
                            checked: vm.modoWeb === modelData.valor
                            text: modelData.titulo
                            Accessible.name: modelData.titulo + ". " + modelData.texto
                            Accessible.onPressAction: vm.definirModoWeb(modelData.valor)
                            onClicked: vm.definirModoWeb(modelData.valor)
                            contentItem: Column {
                                leftPadding: 30
                                RotuloDoAjuste { text: modelData.titulo; negrito: true; Accessible.ignored: true }
                                RotuloDoAjuste { text: modelData.texto; fraco: true; tamanho: 12; Accessible.ignored: true }
                            }
                        }
                    }
                }
                RotuloDoAjuste { text: Idioma.t("Servidor ativo"); negrito: true; Accessible.name: Idioma.t("Servidor ativo") }
                Escolha {
                    id: seletor
                    objectName: "pesquisa-servidor-ativo"
                    width: Math.min(parent.width, 480)
                    model: vm.opcoes
                    textRole: "rotulo"
                    currentIndex: vm.indiceAtivo
                    Accessible.name: Idioma.t("Servidor ativo")
                    onActivated: (i) => { vm.selecionar(vm.opcoes[i].valor); currentIndex = Qt.binding(() => vm.indiceAtivo) }
                }
                Rectangle {
                    width: parent.width
                    height: info.implicitHeight + 24
                    radius: 12
                    color: Tema.superficieAlta
                    RotuloDoAjuste {
                        id: info
                        objectName: "pesquisa-info"
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28
                        text: (vm.usaCasa
                              ? Idioma.t("No automático, o Vexora pesquisa pelo SearXNG privado da Quimbo, usa fontes gratuitas e recorre ao DuckDuckGo se necessário. Nenhum servidor interno é exposto.")
                              : Idioma.t("A busca sai diretamente deste aparelho para o servidor escolhido. A chave fica no cofre local e nunca é enviada ao Vexora."))
                        fraco: true
                    }
                }
                Item {
                    width: parent.width
                    height: seus.implicitHeight
                    RotuloDoAjuste { id: seus; text: Idioma.t("Seus servidores"); negrito: true }
                    RotuloDoAjuste { objectName: "pesquisa-total"; anchors.right: parent.right; text: String(vm.servidores.length); fraco: true }
                }
                Rectangle {
                    visible: vm.servidores.length === 0
                    width: parent.width
                    height: vazio.implicitHeight + 24
                    radius: 12
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Column {
                        id: vazio
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 4
                        RotuloDoAjuste { objectName: "pesquisa-vazio"; width: parent.width; text: Idioma.t("Nenhum servidor personalizado cadastrado."); Accessible.name: Idioma.t("Nenhum servidor personalizado cadastrado.") }
                        RotuloDoAjuste { width: parent.width; text: Idioma.t("Adicione SearXNG, OpenWebUI, Brave ou Tavily e escolha quando quiser usar sua própria pesquisa."); fraco: true; tamanho: 12 }
                    }
                }
                Repeater {
                    model: vm.servidores
                    Rectangle {
                        id: cartao
                        required property var modelData
                        objectName: "pesquisa-servidor-" + modelData.id
                        width: parent.width
                        height: Math.max(60, textos.implicitHeight + 20)
                        radius: 12
                        color: Tema.superficie
                        border.color: vm.idAtivo === modelData.id ? Tema.primaria : Tema.contornoVariante
                        MouseArea { anchors.fill: parent; onClicked: vm.selecionar(cartao.modelData.id) }
                        BotaoDeOpcao {
                            id: escolha
                            objectName: "pesquisa-escolher-" + cartao.modelData.id
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            checked: vm.idAtivo === cartao.modelData.id
                            Accessible.name: cartao.modelData.nome
                            Accessible.onPressAction: vm.selecionar(cartao.modelData.id)
                            onClicked: { vm.selecionar(cartao.modelData.id); checked = Qt.binding(() => vm.idAtivo === cartao.modelData.id) }
                        }
                        Column {
                            id: textos
                            anchors { left: escolha.right; leftMargin: 6; right: acoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Label {
                                width: parent.width
                                text: cartao.modelData.nome
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(14)
                                font.weight: Font.Bold
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Label {
                                width: parent.width
                                text: cartao.modelData.descricao
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Row {
                            id: acoes
                            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            BotaoDeFerramenta {
                                objectName: "pesquisa-editar-" + cartao.modelData.id
                                icone: "lapis"
                                dica: Idioma.t("Editar")
                                Accessible.name: Idioma.t("Editar") + " " + cartao.modelData.nome
                                onClicked: vm.editar(cartao.modelData.id)
                            }
                            BotaoDeFerramenta {
                                objectName: "pesquisa-remover-" + cartao.modelData.id
                                icone: "lixeira"
                                dica: Idioma.t("Remover")
                                Accessible.name: Idioma.t("Remover") + " " + cartao.modelData.nome
                                onClicked: {
                                    pagina._aRemover = cartao.modelData.id
                                    pagina._nomeARemover = cartao.modelData.nome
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

    Botao {
        objectName: "pesquisa-adicionar"
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        highlighted: true
        text: "+  " + Idioma.t("Adicionar servidor")
        Accessible.name: Idioma.t("Adicionar servidor")
        onClicked: vm.editar("")
    }

    Loader {
        id: formulario
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: d
                objectName: "pesquisa-formulario"
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: vm.testando || vm.salvando ? Popup.NoAutoClose : Popup.CloseOnEscape
                title: vm.novo ? Idioma.t("Adicionar servidor de pesquisa") : Idioma.t("Editar servidor de pesquisa")
                focoInicial: campoNome
                function preparar() {
                    campoNome.text = vm.nome
                    tipo.currentIndex = vm.tipo
                    campoEndereco.text = vm.endereco
                    campoChave.text = ""
                }
                Connections {
                    target: vm
                    function onMudouOFormulario() { if (campoEndereco.text !== vm.endereco) campoEndereco.text = vm.endereco }
                }
                Flickable {
                    width: d.availableWidth
                    implicitHeight: Math.min(colunaDoForm.implicitHeight, pagina.height - 220)
                    height: implicitHeight
                    contentHeight: colunaDoForm.implicitHeight
                    clip: true
                    Column {
                        id: colunaDoForm
                        width: parent.width
                        spacing: 6
                        RotuloDoAjuste { text: Idioma.t("Nome"); negrito: true }
                        Campo { id: campoNome; objectName: "pesquisa-nome"; width: parent.width; maximumLength: 200; Accessible.name: Idioma.t("Nome") }
                        RotuloDoAjuste { text: Idioma.t("Tipo"); negrito: true }
                        Escolha {
                            id: tipo
                            objectName: "pesquisa-tipo"
                            width: parent.width
                            model: vm.tipos
                            Accessible.name: Idioma.t("Tipo")
                            onActivated: (i) => vm.trocarTipo(i, campoEndereco.text)
                        }
                        RotuloDoAjuste { objectName: "pesquisa-ajuda"; width: parent.width; text: vm.ajuda; fraco: true; tamanho: 12 }
                        RotuloDoAjuste { text: Idioma.t("Endereço do servidor"); negrito: true }
                        Campo {
                            id: campoEndereco
                            objectName: "pesquisa-endereco"
                            width: parent.width
                            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            Accessible.name: Idioma.t("Endereço do servidor")
                        }
                        RotuloDoAjuste { visible: vm.notaDoEndereco !== ""; width: parent.width; text: vm.notaDoEndereco; fraco: true; tamanho: 11.5 }
                        RotuloDoAjuste { text: Idioma.t("Chave de API"); negrito: true }
                        Campo {
                            id: campoChave
                            objectName: "pesquisa-chave"
                            width: parent.width
                            echoMode: TextInput.Password
                            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                            placeholderText: vm.dicaDaChave
                            Accessible.name: Idioma.t("Chave de API")
                            property string nomeAcessivel: Idioma.t("Chave de API")
                        }
                        RotuloDoAjuste { width: parent.width; text: Idioma.t("Fica somente no cofre seguro deste aparelho; não passa pelo Vexora."); fraco: true; tamanho: 11.5 }
                        Rectangle {
                            visible: vm.mensagem !== ""
                            width: parent.width
                            height: msg.implicitHeight + 16
                            radius: 10
                            color: Tema.superficieAlta
                            RotuloDoAjuste { id: msg; objectName: "pesquisa-mensagem"; x: 10; y: 8; width: parent.width - 20; text: vm.mensagem }
                        }
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "pesquisa-salvar"
                        text: Idioma.t("Salvar")
                        highlighted: true
                        enabled: !vm.testando && !vm.salvando
                        onClicked: vm.salvar(campoNome.text, campoEndereco.text, campoChave.text)
                    }
                    Botao {
                        objectName: "pesquisa-testar"
                        text: vm.testando ? Idioma.t("Testando…") : Idioma.t("Testar")
                        enabled: !vm.testando && !vm.salvando
                        onClicked: vm.testar(campoNome.text, campoEndereco.text, campoChave.text)
                    }
                    Botao { objectName: "pesquisa-cancelar"; text: Idioma.t("Cancelar"); enabled: !vm.testando && !vm.salvando; onClicked: d.close() }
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
                id: c
                objectName: "pesquisa-confirmar-remocao"
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Remover servidor de pesquisa?")
                focoInicial: naoRemover
                RotuloDoAjuste {
                    width: c.availableWidth
                    text: pagina._nomeARemover + "\n\n" + Idioma.t("A configuração e a chave guardada neste aparelho serão apagadas.")
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "pesquisa-remover"
                        text: Idioma.t("Remover")
                        perigo: true
                        highlighted: true
                        onClicked: { c.close(); vm.remover(pagina._aRemover) }
                    }
                    Botao { id: naoRemover; objectName: "pesquisa-nao-remover"; text: Idioma.t("Cancelar"); onClicked: c.close() }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
