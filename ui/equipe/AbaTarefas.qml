import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The hub's "Tarefas": the team's tasks with their state and person, a
// menu to change a state and a dialog to make one.
Item {
    id: aba
    property alias equipeId: vm.equipeId
    readonly property AbaDasTarefas estado: vm
    signal aviso(string texto)

    AbaDasTarefas {
        id: vm
        onAviso: (texto) => aba.aviso(texto)
    }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: lista
        objectName: "equipe-tarefas"
        anchors.fill: parent
        anchors.margins: 12
        anchors.bottomMargin: 72
        clip: true
        spacing: 4
        activeFocusOnTab: true
        model: vm.linhas
        ScrollBar.vertical: BarraDeRolagem {}
        // Pulled down past its top, it loads again.
        onVerticalOvershootChanged: if (verticalOvershoot < -60 && !dragging) vm.carregar()
        header: Item {
            width: lista.width
            height: vazia.visible ? vazia.implicitHeight + 40 : 0
            Texto {
                id: vazia
                objectName: "equipe-tarefas-vazia"
                y: 40
                width: parent.width
                visible: vm.linhas.length === 0
                horizontalAlignment: Text.AlignHCenter
                fraco: true
                text: Idioma.t("Nenhuma tarefa. Num canal, escreva \"@nome cuida disso\" respondendo a uma mensagem e ela vira tarefa com responsável.")
            }
        }
        delegate: LinhaVexora {
            id: linha
            required property var modelData
            objectName: "equipe-tarefa-" + modelData.id
            width: lista.width
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.titulo + ", " + modelData.subtitulo
            Keys.onMenuPressed: menuDoEstado.popup(botaoDoEstado, 0, botaoDoEstado.height)
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 10
                Icone {
                    nome: linha.modelData.marca
                    cor: linha.modelData.feita ? "#16A34A" : Tema.sobreSuperficieVariante
                    lado: 16
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Texto {
                        objectName: "equipe-tarefa-titulo"
                        Layout.fillWidth: true
                        text: linha.modelData.titulo
                        font.strikeout: linha.modelData.riscada
                        font.weight: Font.DemiBold
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Texto { Layout.fillWidth: true; text: linha.modelData.subtitulo; fraco: true; tamanho: 12; maximumLineCount: 1; elide: Text.ElideRight; Accessible.ignored: true }
                }
                BotaoDeFerramenta {
                    id: botaoDoEstado
                    objectName: "equipe-tarefa-menu-" + linha.modelData.id
                    icone: "mais"
                    dica: Idioma.t("Mudar estado")
                    Accessible.name: Idioma.t("Mudar estado")
                    onClicked: menuDoEstado.popup(botaoDoEstado, 0, botaoDoEstado.height)
                }
            }
            MenuVexora {
                id: menuDoEstado
                Repeater {
                    model: vm.estados()
                    delegate: ItemDeMenu {
                        required property var modelData
                        objectName: "equipe-tarefa-estado-" + modelData.valor
                        text: modelData.rotulo
                        onTriggered: vm.mudar(linha.modelData.id, modelData.valor)
                    }
                }
            }
        }
    }

    Botao {
        objectName: "equipe-nova-tarefa"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        icone: "somar"
        text: Idioma.t("Tarefa")
        Accessible.name: Idioma.t("Tarefa")
        onClicked: dialogo.abrir()
    }

    DialogoVexora {
        id: dialogo
        objectName: "equipe-dialogo-tarefa"
        title: Idioma.t("Nova tarefa")
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, aba.width - 32)
        closePolicy: Popup.CloseOnEscape
        focoInicial: campo
        function abrir() {
            campo.text = ""
            responsavel.currentIndex = 0
            vm.carregarMembros()
            open()
        }
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 10
            CampoDeTexto {
                id: campo
                objectName: "equipe-campo-tarefa"
                Layout.fillWidth: true
                placeholderText: Idioma.t("O que precisa ser feito")
                Accessible.name: Idioma.t("O que precisa ser feito")
                onAccepted: botaoCriar.clicked()
            }
            Texto { text: Idioma.t("Responsável") }
            ListaSuspensa {
                id: responsavel
                objectName: "equipe-responsavel"
                Layout.fillWidth: true
                textRole: "nome"
                valueRole: "valor"
                model: vm.membros
                Accessible.name: Idioma.t("Responsável")
            }
        }
        footer: DialogButtonBox {
            Botao { objectName: "equipe-cancelar-tarefa"; text: Idioma.t("Cancelar"); onClicked: dialogo.close() }
            Botao {
                id: botaoCriar
                objectName: "equipe-criar-tarefa"
                text: Idioma.t("Criar")
                highlighted: true
                onClicked: {
                    dialogo.close()
                    vm.criar(campo.text, responsavel.currentValue || "")
                }
            }
        }
    }
}
