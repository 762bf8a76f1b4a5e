import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// What the agent may do on the computer without asking, and the switch
// between the three presets; full access only after a confirmation.
AbstractButton {
    id: chip
    objectName: "chip-politica"
    property ZadePageState estado
    property bool compacto: false
    readonly property string politica: estado ? estado.politica : ""
    readonly property string icone: politica === "solicitar" ? "caixaMarcada" : politica === "aprovarPorMim" ? "certo"
                                  : politica === "acessoCompleto" ? "aviso" : "organizar"
    readonly property string rotulo: politica === "solicitar" ? Idioma.t("Solicitar")
                                   : politica === "aprovarPorMim" ? Idioma.t("Aprovar")
                                   : politica === "acessoCompleto" ? Idioma.t("Acesso completo") : Idioma.t("Personalizado")
    readonly property color cor: politica === "aprovarPorMim" ? Tema.primaria
                               : politica === "acessoCompleto" ? "#EA580C" : Tema.sobreSuperficieVariante
    readonly property string dica: Idioma.t("Política de aprovação") + "\n" + Idioma.t("(o que a IA pode fazer sem perguntar)")
    implicitHeight: compacto ? 32 : 36
    implicitWidth: conteudo.implicitWidth + 20
    height: 30
    Accessible.role: Accessible.Button
    Accessible.name: Idioma.t("Política de aprovação") + ": " + rotulo
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered
    ToolTip.text: dica
    ToolTip.delay: 600
    onClicked: (escolha.popup() as Popup).open()
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(chip.cor.r, chip.cor.g, chip.cor.b, chip.down ? 0.18 : chip.hovered ? 0.12 : 0.07)
        border.width: chip.visualFocus ? 2 : 0.8
        border.color: chip.visualFocus ? Tema.primaria : Qt.rgba(chip.cor.r, chip.cor.g, chip.cor.b, 0.3)
    }
    contentItem: Item {}
    Row {
        id: conteudo
        anchors.centerIn: parent
        spacing: 6
        Icone {
            nome: chip.icone
            cor: chip.cor
            lado: 15
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "rotulo-politica"
            visible: !chip.compacto
            text: chip.rotulo
            color: chip.cor
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }

    function _escolher(preset: string) {
        if (preset === "acessoCompleto") (confirmacao.popup() as DialogoVexora).open()
        else estado.aplicarPolitica(preset)
    }

    SobDemanda {
        id: escolha
        sourceComponent: Component {
            Popup {
                id: menu
                objectName: "escolhaDePolitica"
                parent: chip
                y: -height - 6
                width: 400
                padding: 12
                modal: false
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle { radius: 14; color: Tema.superficie; border.color: Tema.contornoVariante }
                onOpened: {
                    const i = ["solicitar", "aprovarPorMim", "acessoCompleto"].indexOf(chip.politica)
                    const alvo = presets.itemAt(i < 0 ? 0 : i) as Item
                    if (alvo) alvo.forceActiveFocus()
                }
                Column {
                    width: menu.availableWidth
                    spacing: 4
                    Text {
                        width: parent.width
                        text: Idioma.t("Política de aprovação")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        width: parent.width
                        text: Idioma.t("O que a IA pode fazer sem parar para te perguntar.")
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Repeater {
                        id: presets
                        model: [
                            { id: "solicitar", titulo: "Solicitar aprovação", texto: "Pedir sua aprovação para tudo: rodar comando, mexer em arquivo e abrir a internet." },
                            { id: "aprovarPorMim", titulo: "Aprovar por mim", texto: "Ler arquivos e abrir páginas sai direto. Rodar comando continua passando por você." },
                            { id: "acessoCompleto", titulo: "Acesso completo", texto: "A IA faz tudo sem perguntar, inclusive rodar comando no seu computador. Não há desfazer." }
                        ]
                        // A radio button drawn as the list row, its mark in the row's text.
                        delegate: BotaoDeOpcao {
                            id: linha
                            required property var modelData
                            objectName: "politica-" + modelData.id
                            width: parent.width
                            padding: 12
                            topPadding: 8
                            bottomPadding: 8
                            spacing: 12
                            indicator: null
                            readonly property bool marcada: chip.politica === modelData.id
                            // The chip's policy holds the choice; a press only asks for it.
                            checkable: false
                            autoExclusive: false
                            checked: marcada
                            readonly property color corDaMarca: modelData.id === "acessoCompleto" ? "#EA580C" : Tema.primaria
                            Accessible.role: Accessible.RadioButton
                            Accessible.checkable: true
                            Accessible.checked: marcada
                            Accessible.name: Idioma.t(modelData.titulo)
                            Accessible.description: Idioma.t(modelData.texto)
                            Accessible.onPressAction: clicked()
                            onClicked: { menu.close(); chip._escolher(modelData.id) }
                            background: Rectangle {
                                radius: 10
                                color: linha.down || linha.visualFocus ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
                            }
                            contentItem: Row {
                                spacing: 10
                                Label {
                                    text: linha.marcada ? "\u25CF" : "\u25CB"
                                    color: linha.marcada || linha.modelData.id === "acessoCompleto" ? linha.corDaMarca : Tema.sobreSuperficieVariante
                                    font.pixelSize: Tema.tamanho(15)
                                    anchors.verticalCenter: parent.verticalCenter
                                    Accessible.ignored: true
                                }
                                Column {
                                    width: linha.availableWidth - 30
                                    Label {
                                        width: parent.width
                                        text: Idioma.t(linha.modelData.titulo)
                                        color: linha.modelData.id === "acessoCompleto" ? "#EA580C" : Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(13.5)
                                        font.weight: Font.DemiBold
                                        Accessible.ignored: true
                                    }
                                    Label {
                                        width: parent.width
                                        text: Idioma.t(linha.modelData.texto)
                                        wrapMode: Text.Wrap
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(12)
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "politica-personalizada"
                        visible: chip.politica === ""
                        width: parent.width
                        text: Idioma.t("Personalizado — as portas abaixo não seguem nenhum atalho.")
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    // The gates the note speaks of, each with where it stands.
                    Column {
                        objectName: "politica-portas"
                        visible: chip.politica === ""
                        width: parent.width
                        spacing: 2
                        Repeater {
                            model: chip.estado ? chip.estado.portas : []
                            delegate: Label {
                                required property var modelData
                                required property int index
                                objectName: "politica-porta-" + index
                                width: parent ? parent.width : 200
                                text: Idioma.t(modelData.nome) + ": " + (modelData.valor === "permitir" ? Idioma.t("Liberado")
                                      : modelData.valor === "negar" ? Idioma.t("Bloqueado") : Idioma.t("Perguntar sempre"))
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                    LinhaVexora {
                        id: ajuste
                        objectName: "politica-ajuste-fino"
                        width: parent.width
                        Accessible.name: Idioma.t("Ajuste fino")
                        Accessible.description: Idioma.t("Abrir cada porta por conta própria: terminal, arquivos, navegador.")
                        Accessible.onPressAction: clicked()
                        onClicked: { menu.close(); chip.estado.abrirPermissoes() }
                        background: Rectangle {
                            radius: 10
                            color: ajuste.down || ajuste.visualFocus ? Tema.foco : ajuste.hovered ? Tema.pairar : "transparent"
                        }
                        contentItem: Column {
                            Label {
                                width: ajuste.availableWidth
                                text: Idioma.t("Ajuste fino") + "  \u203A"
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13.5)
                                font.weight: Font.DemiBold
                                Accessible.ignored: true
                            }
                            Label {
                                width: ajuste.availableWidth
                                wrapMode: Text.Wrap
                                text: Idioma.t("Abrir cada porta por conta própria: terminal, arquivos, navegador.")
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12)
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }

    SobDemanda {
        id: confirmacao
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "confirmarAcessoCompleto"
                parent: Overlay.overlay
                anchors.centerIn: Overlay.overlay
                width: Math.min(460, parent ? parent.width - 32 : 460)
                title: Idioma.t("Acesso completo")
                focoInicial: cancelar
                Label {
                    width: dialogo.availableWidth
                    text: Idioma.t("A IA faz tudo sem perguntar, inclusive rodar comando no seu computador. Não há desfazer.") + "\n\n"
                          + Idioma.t("Isto libera todas as portas de uma vez, inclusive rodar comando. Você pode voltar atrás aqui a qualquer momento.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
                footer: BotoesDoDialogo {
                    spacing: 8
                    Botao {
                        objectName: "liberarTudo"
                        text: Idioma.t("Liberar tudo")
                        highlighted: true
                        perigo: true
                        onClicked: { dialogo.close(); chip.estado.aplicarPolitica("acessoCompleto") }
                    }
                    Botao {
                        id: cancelar
                        objectName: "cancelarAcessoCompleto"
                        flat: true
                        text: Idioma.t("Cancelar")
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }
}
