import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Perfis de agentes": the account's specialists for delegated work; the
// editor opens over the list and the list reads the service again after it.
Rectangle {
    id: pagina
    objectName: "PerfisAgentesPage"
    color: Tema.fundo
    PerfisAgentesState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
    }
    readonly property PerfisAgentesState estado: vm
    property string _aExcluir: ""

    function abrir(id: string) {
        editor.active = true
        const e = editor.item as PerfilAgenteEditorPage
        e.abrir(id, vm.projetoInicial())
    }

    Flickable {
        id: rolo
        anchors.fill: parent
        visible: !editor.active
        contentHeight: miolo.implicitHeight + 96
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 820
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 12
                Item {
                    width: parent.width
                    height: novoNoTopo.implicitHeight
                    Botao {
                        id: novoNoTopo
                        objectName: "novo-perfil-agente"
                        anchors.right: parent.right
                        text: "+  " + Idioma.t("Novo perfil")
                        Accessible.name: Idioma.t("Novo perfil")
                        onClicked: pagina.abrir("")
                    }
                }
                RotuloDoAjuste {
                    visible: vm.perfis.length > 0
                    width: parent.width
                    text: Idioma.t("Perfis pessoais orientam os trabalhadores que você delega. Eles não alteram a Frota administrativa da QbIA.")
                    fraco: true
                }
                Column {
                    objectName: "perfis-vazio"
                    visible: vm.perfis.length === 0
                    width: parent.width
                    spacing: 12
                    topPadding: 40
                    Icone {
                        anchors.horizontalCenter: parent.horizontalCenter
                        nome: "robo"
                        cor: Tema.primaria
                        lado: 46
                        Accessible.ignored: true
                    }
                    RotuloDoAjuste {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Idioma.t("Nenhum perfil personalizado ainda.")
                        titulo: true
                        tamanho: 15
                    }
                    RotuloDoAjuste {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Idioma.t("Crie especialistas reutilizáveis para revisão, pesquisa, testes ou outras frentes delegadas.")
                        fraco: true
                    }
                    Botao {
                        objectName: "criar-perfil-agente"
                        anchors.horizontalCenter: parent.horizontalCenter
                        highlighted: true
                        text: "+  " + Idioma.t("Criar perfil")
                        Accessible.name: Idioma.t("Criar perfil")
                        onClicked: pagina.abrir("")
                    }
                }
                Repeater {
                    model: vm.perfis
                    Rectangle {
                        id: cartao
                        required property var modelData
                        objectName: "perfil-agente-" + modelData.id
                        width: parent.width
                        height: 72
                        radius: Tema.raioDoCartao
                        color: toque.containsMouse ? Qt.tint(Tema.superficie, Tema.pairar) : Tema.superficie
                        border.color: Tema.contornoVariante
                        MouseArea {
                            id: toque
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: pagina.abrir(cartao.modelData.id)
                        }
                        Rectangle {
                            id: avatar
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40; height: 40; radius: 20
                            color: cartao.modelData.cor
                            Label {
                                anchors.centerIn: parent
                                text: cartao.modelData.inicial
                                textFormat: Text.PlainText
                                color: "#1B1B1F"
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(16)
                                font.weight: Font.Bold
                                Accessible.ignored: true
                            }
                        }
                        Column {
                            anchors { left: avatar.right; leftMargin: 14; right: acoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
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
                                text: cartao.modelData.subtitulo
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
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
                            spacing: 2
                            BotaoDeFerramenta {
                                objectName: "perfil-editar-" + cartao.modelData.id
                                icone: "lapis"
                                dica: Idioma.t("Editar")
                                Accessible.name: Idioma.t("Editar") + " " + cartao.modelData.nome
                                onClicked: pagina.abrir(cartao.modelData.id)
                            }
                            BotaoDeFerramenta {
                                objectName: "perfil-excluir-" + cartao.modelData.id
                                icone: "lixeira"
                                dica: Idioma.t("Excluir")
                                Accessible.name: Idioma.t("Excluir") + " " + cartao.modelData.nome
                                onClicked: {
                                    pagina._aExcluir = cartao.modelData.id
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
        objectName: "novo-perfil-flutuante"
        visible: !editor.active && vm.perfis.length > 0
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        highlighted: true
        text: "+  " + Idioma.t("Novo perfil")
        Accessible.name: Idioma.t("Novo perfil")
        onClicked: pagina.abrir("")
    }

    Loader {
        id: editor
        anchors.fill: parent
        active: false
        source: "PerfilAgenteEditorPage.qml"
        onLoaded: (item as PerfilAgenteEditorPage).forceActiveFocus()
    }
    Connections {
        target: editor.item
        ignoreUnknownSignals: true
        function onFechar() { editor.active = false; novoNoTopo.forceActiveFocus() }
        function onAviso(texto) { barra.mostrar(texto) }
    }

    Loader {
        id: confirmar
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "perfil-confirmar-exclusao"
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Excluir perfil?")
                focoInicial: cancelar
                RotuloDoAjuste {
                    width: dialogo.availableWidth
                    text: Idioma.t("O perfil deixa de aparecer em novas delegações. Trabalhadores já iniciados mantêm a fotografia original.")
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "perfil-excluir"
                        text: Idioma.t("Excluir")
                        highlighted: true
                        perigo: true
                        onClicked: {
                            dialogo.close()
                            vm.remover(pagina._aExcluir)
                        }
                    }
                    Botao {
                        id: cancelar
                        objectName: "perfil-cancelar-exclusao"
                        text: Idioma.t("Cancelar")
                        onClicked: dialogo.close()
                    }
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
