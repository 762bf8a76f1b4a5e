import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Operacoes

// "Qualidade das respostas": the ratings of finished answers over 7, 30 or
// 90 days and one breakdown at a time; it reads no conversation.
Rectangle {
    id: pagina
    objectName: "FeedbackAdminPage"
    color: Tema.fundo
    signal abrirPagina(string fonte, string titulo)
    readonly property FeedbackAdminPageState estado: vm
    function focar() { atualizar.forceActiveFocus() }

    FeedbackAdminPageState { id: vm }

    Flickable {
        id: rolagem
        objectName: "feedback-rolagem"
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        // Pulling the content down reloads, also while a load runs.
        onDragEnded: if (contentY < -64) vm.carregar()
        Miolo {
            id: miolo
            y: 20
            width: rolagem.width
            larguraMaxima: 1040
            Column {
                x: 20
                width: parent.width - 40
                spacing: 14
                Item {
                    width: parent.width
                    implicitHeight: Math.max(cabeca.implicitHeight, atualizar.implicitHeight)
                    Column {
                        id: cabeca
                        anchors { left: parent.left; right: atualizar.left; rightMargin: 8 }
                        spacing: 4
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Idioma.t("Feedback real, sem ler a conversa")
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(18)
                            font.weight: Font.Black
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Idioma.t("O placar usa somente a avaliação, o motivo fechado e dados operacionais. Prompt, resposta, código, arquivos e identidade não entram aqui.")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "feedback-atualizar"
                        anchors { right: parent.right; top: parent.top }
                        enabled: !vm.carregando
                        icone: "atualizar"
                        font.pixelSize: Tema.tamanho(17)
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar()
                    }
                }
                Row {
                    spacing: 0
                    Repeater {
                        model: [7, 30, 90]
                        delegate: Botao {
                            required property int modelData
                            objectName: "feedback-periodo-" + modelData
                            checkable: true
                            checked: vm.periodo === modelData
                            highlighted: checked
                            text: modelData + " " + Idioma.t("dias")
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: text
                            onClicked: { vm.periodo = modelData; checked = Qt.binding(() => vm.periodo === modelData) }
                        }
                    }
                }
                BarraDeProgresso {
                    objectName: "feedback-carregando"
                    visible: vm.carregando
                    width: parent.width
                    indeterminate: true
                }
                Column {
                    objectName: "feedback-erro"
                    visible: !vm.carregando && vm.erro !== ""
                    width: parent.width
                    spacing: 4
                    AdminEmptyState {
                        width: parent.width
                        icone: "nuvemFora"
                        titulo: Idioma.t("Não consegui carregar o placar.")
                        mensagem: vm.erro
                    }
                    Botao {
                        objectName: "feedback-tentar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Idioma.t("Tentar novamente")
                        onClicked: vm.carregar()
                    }
                }
                Column {
                    objectName: "feedback-placar"
                    visible: !vm.carregando && vm.erro === ""
                    width: parent.width
                    spacing: 14
                    AdminMetricGrid {
                        objectName: "feedback-metricas"
                        width: parent.width
                        maximo: 4
                        prefixo: "feedback-metrica"
                        metricas: vm.metricas
                    }
                    Flickable {
                        width: parent.width
                        height: chips.implicitHeight
                        contentWidth: chips.implicitWidth
                        clip: true
                        Row {
                            id: chips
                            spacing: 8
                            Repeater {
                                model: vm.quebras
                                delegate: Botao {
                                    required property var modelData
                                    objectName: "feedback-quebra-" + modelData.chave
                                    checkable: true
                                    checked: vm.quebra === modelData.chave
                                    highlighted: checked
                                    text: modelData.rotulo
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: text
                                    onClicked: { vm.quebra = modelData.chave; checked = Qt.binding(() => vm.quebra === modelData.chave) }
                                }
                            }
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: vm.linhas
                            delegate: LinhaFeedback {
                                required property var linhaFeedback
                                required property int index
                                objectName: "feedback-linha-" + index
                                width: parent ? parent.width : 0
                                dados: linhaFeedback
                            }
                        }
                    }
                    AdminEmptyState {
                        objectName: "feedback-vazio"
                        visible: vm.nLinhas === 0
                        width: parent.width
                        icone: "gostei"
                        titulo: Idioma.t("Ainda não há avaliações neste período.")
                        mensagem: Idioma.t("Os polegares aparecem em respostas concluídas e funcionam também no histórico.")
                    }
                }
            }
        }
    }
}
