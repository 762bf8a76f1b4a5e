import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh
import Vexora.Terminal

// "Conexões SSH": one card per server connected to, with its terminal's
// live state, who holds it and the conversations made on it. A terminal or
// a session kept by the service opens over the list; the way back returns.
Rectangle {
    id: pagina
    objectName: "ConexoesPage"
    // Inside the settings hub, whose frame draws the bar.
    property bool embutida: false
    readonly property alias estado: vm
    color: embutida ? "transparent" : Tema.fundo

    ListaDeConexoes {
        id: vm
        onAbrirTerminal: (conversaId, titulo) => pilha.push(terminal, { conversaId: conversaId, titulo: titulo })
        onAnexar: (nuvem, titulo) => pilha.push(nuvemTerminal, { nuvem: nuvem, titulo: titulo })
        onPerguntarExclusao: (cartao, nome) => exclusao.perguntar(cartao, nome)
        onVoltarAoInicio: pilha.pop(null)
    }
    Component.onCompleted: vm.iniciar()
    // The first control, for whoever opens the page.
    // The first control: the list's "Conectar" button, or the one a page
    // over the list names.
    property Item botaoNovo: null
    property Item primeiroControle: null
    function focarInicio() {
        const i = pilha.depth > 1 ? primeiroControle : botaoNovo
        if (i) i.forceActiveFocus()
    }

    StackView {
        id: pilha
        objectName: "conexoes-pilha"
        anchors.fill: parent
        // No slide: a page under a busy stack takes no clicks.
        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        initialItem: lista
    }

    component BarraDaPagina: Rectangle {
        id: barra
        property string titulo
        property bool comVolta: false
        signal voltar()
        Layout.fillWidth: true
        Layout.preferredHeight: 52
        color: Tema.barraDoApp
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        RowLayout {
            anchors { fill: parent; leftMargin: barra.comVolta ? 8 : 24; rightMargin: 64 }
            spacing: 8
            BotaoDeFerramenta {
                objectName: "conexoes-voltar"
                visible: barra.comVolta
                icone: "voltar"
                dica: Idioma.t("Voltar")
                Accessible.name: Idioma.t("Voltar")
                onClicked: barra.voltar()
            }
            Text {
                objectName: "conexoes-titulo"
                Layout.fillWidth: true
                text: barra.titulo
                elide: Text.ElideRight
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(17)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
    }

    Component {
        id: lista
        ColumnLayout {
            objectName: "conexoes-lista"
            spacing: 0
            BarraDaPagina { visible: !pagina.embutida; titulo: Idioma.t("Conexões SSH") }
            ListView {
                id: cartoes
                objectName: "conexoes-cartoes"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: vm.cartoes
                spacing: 12
                topMargin: 16
                bottomMargin: 16
                boundsBehavior: Flickable.DragOverBounds
                // Pulled down past the top: read the sessions again.
                onDragEnded: if (contentY < originY - 70) vm.olhar()
                ScrollBar.vertical: BarraDeRolagem {}
                header: Miolo {
                    width: cartoes.width
                    height: cabeca.implicitHeight + 8
                    larguraMaxima: 760
                    RowLayout {
                        id: cabeca
                        x: 16
                        width: parent.width - 32
                        visible: vm.cartoes.length > 0
                        spacing: 8
                        Label {
                            objectName: "conexoes-cabecalho"
                            text: vm.cabecalho
                            font.bold: true
                            font.pixelSize: Tema.tamanho(12)
                            color: Tema.sobreSuperficieVariante
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        IndicadorDeEspera { visible: vm.carregando; running: visible; implicitWidth: 18; implicitHeight: 18 }
                        Item { Layout.fillWidth: true }
                        BotaoDeFerramenta {
                            objectName: "conexoes-atualizar"
                            enabled: !vm.carregando
                            icone: "atualizar"
                            dica: Idioma.t("Atualizar")
                            Accessible.name: Idioma.t("Atualizar")
                            onClicked: vm.olhar()
                        }
                    }
                }
                delegate: Miolo {
                    required property var modelData
                    required property int index
                    width: cartoes.width
                    height: cartao.implicitHeight
                    larguraMaxima: 760
                    CartaoDaConexao {
                        id: cartao
                        x: 16
                        width: parent.width - 32
                        dados: modelData
                        indice: index
                        estado: vm
                    }
                }
                footer: Miolo {
                    width: cartoes.width
                    height: rodape.implicitHeight + 24
                    larguraMaxima: 760
                    ColumnLayout {
                        id: rodape
                        x: 16
                        y: 12
                        width: parent.width - 32
                        spacing: 8
                        ColumnLayout {
                            objectName: "conexoes-vazio"
                            visible: vm.cartoes.length === 0
                            Layout.fillWidth: true
                            Layout.topMargin: 40
                            spacing: 8
                            Icone { Layout.alignment: Qt.AlignHCenter; nome: "servidor"; lado: 36; cor: Tema.sobreSuperficieVariante }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: Idioma.t("Nenhuma conexão ainda.")
                                font.bold: true
                                color: Tema.sobreSuperficie
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: Idioma.t("Conecte num servidor por SSH e ele aparece aqui, com o estado da conexão e as conversas feitas nele.")
                                color: Tema.sobreSuperficieVariante
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Botao {
                            id: novo
                            objectName: "conexoes-nova"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 8
                            highlighted: true
                            text: "+  " + (vm.cartoes.length > 0 ? Idioma.t("Conectar em outro servidor") : Idioma.t("Conectar por SSH"))
                            Accessible.name: vm.cartoes.length > 0 ? Idioma.t("Conectar em outro servidor") : Idioma.t("Conectar por SSH")
                            onClicked: vm.conectarNovo()
                            Component.onCompleted: pagina.botaoNovo = novo
                        }
                    }
                }
            }
        }
    }

    Component {
        id: terminal
        ColumnLayout {
            id: telaDoTerminal
            objectName: "conexoes-terminal"
            property string conversaId: ""
            property string titulo: ""
            spacing: 0
            StackView.onActivated: pagina.primeiroControle = vista
            BarraDaPagina { titulo: telaDoTerminal.titulo; comVolta: true; onVoltar: pilha.pop() }
            TerminalView {
                id: vista
                Layout.fillWidth: true
                Layout.fillHeight: true
                conversaId: telaDoTerminal.conversaId
            }
            Keys.onEscapePressed: pilha.pop()
        }
    }

    Component {
        id: nuvemTerminal
        NuvemTerminalPage {
            StackView.onActivated: pagina.primeiroControle = primeiro
            onFechar: {
                vm.soltar(nuvem)
                pilha.pop()
            }
        }
    }

    DialogoVexora {
        id: exclusao
        objectName: "conexoes-exclusao"
        property int cartao: -1
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: Math.min(440, parent.width - 32)
        title: Idioma.t("Excluir conexão?")
        focoInicial: cancelarExclusao
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        function perguntar(i, nome) { cartao = i; open() }
        contentItem: Label {
            wrapMode: Text.Wrap
            text: Idioma.t("As conversas desta conexão NÃO são apagadas: elas continuam na sua conta e voltam para cá se você cadastrar a conexão de novo.")
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Botao {
                id: cancelarExclusao
                objectName: "exclusao-cancelar"
                Layout.bottomMargin: 16
                flat: true
                text: Idioma.t("Cancelar")
                onClicked: exclusao.close()
            }
            Botao {
                objectName: "exclusao-excluir"
                Layout.rightMargin: 20
                Layout.bottomMargin: 16
                highlighted: true
                perigo: true
                text: Idioma.t("Excluir")
                onClicked: {
                    exclusao.close()
                    vm.excluir(exclusao.cartao)
                }
            }
        }
    }
}
