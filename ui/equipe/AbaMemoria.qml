import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The hub's "Memória": what the team's AI has learned. Those the service
// allows teach, edit and delete (after a question).
Item {
    id: aba
    property alias equipeId: vm.equipeId
    readonly property AbaDaMemoria estado: vm
    signal aviso(string texto)

    AbaDaMemoria {
        id: vm
        onAviso: (texto) => aba.aviso(texto)
    }
    PerguntasDaEquipe { id: perguntas }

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
        objectName: "equipe-memoria"
        anchors.fill: parent
        anchors.margins: 12
        anchors.bottomMargin: vm.podeEditar ? 72 : 12
        clip: true
        spacing: 4
        activeFocusOnTab: true
        model: vm.linhas
        ScrollBar.vertical: BarraDeRolagem {}
        onVerticalOvershootChanged: if (verticalOvershoot < -60 && !dragging) vm.carregar()
        header: Texto {
            width: lista.width
            bottomPadding: 10
            fraco: true
            tamanho: 12
            text: Idioma.t("O que a IA da equipe já aprendeu. Quando alguém pergunta algo que ela não sabe, ela pergunta a quem decide, devolve a resposta e guarda aqui para responder sozinha da próxima vez.")
        }
        delegate: LinhaVexora {
            id: linha
            required property var modelData
            objectName: "equipe-memoria-" + modelData.id
            width: lista.width
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.titulo + ", " + modelData.subtitulo
            Keys.onMenuPressed: if (vm.podeEditar) menuDaEntrada.popup(botaoDaEntrada, 0, botaoDaEntrada.height)
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Texto { Layout.fillWidth: true; text: linha.modelData.titulo; font.weight: Font.DemiBold; maximumLineCount: 2; elide: Text.ElideRight; Accessible.ignored: true }
                    Texto { Layout.fillWidth: true; text: linha.modelData.subtitulo; fraco: true; tamanho: 12; maximumLineCount: 3; elide: Text.ElideRight; Accessible.ignored: true }
                }
                BotaoDeFerramenta {
                    id: botaoDaEntrada
                    objectName: "equipe-memoria-menu-" + linha.modelData.id
                    visible: vm.podeEditar
                    icone: "mais"
                    dica: Idioma.t("Opções")
                    Accessible.name: Idioma.t("Opções")
                    onClicked: menuDaEntrada.popup(botaoDaEntrada, 0, botaoDaEntrada.height)
                }
            }
            MenuVexora {
                id: menuDaEntrada
                objectName: "equipe-memoria-opcoes"
                ItemDeMenu {
                    objectName: "equipe-memoria-editar"
                    text: Idioma.t("Editar")
                    onTriggered: dialogo.abrir(linha.modelData)
                }
                ItemDeMenu {
                    objectName: "equipe-memoria-apagar"
                    text: Idioma.t("Apagar")
                    perigo: true
                    onTriggered: aba.apagar(linha.modelData)
                }
            }
        }
    }

    // Deleting is the whole team's and cannot be undone: asked first.
    function apagar(entrada) {
        perguntas.confirmar(Idioma.t("Apagar da memória?"),
                            Idioma.t("A IA da equipe esquece esta resposta para todos."),
                            Idioma.t("Apagar"), true, function(sim) { if (sim) vm.apagar(entrada.id) })
    }

    Botao {
        objectName: "equipe-nova-memoria"
        visible: vm.podeEditar
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        icone: "biblioteca"
        text: Idioma.t("Ensinar")
        Accessible.name: Idioma.t("Ensinar")
        onClicked: dialogo.abrir(null)
    }

    DialogoVexora {
        id: dialogo
        objectName: "equipe-dialogo-memoria"
        property string idDaEntrada: ""
        title: idDaEntrada === "" && !editando ? Idioma.t("Ensinar a IA") : Idioma.t("Editar memória")
        property bool editando: false
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, aba.width - 32)
        closePolicy: Popup.CloseOnEscape
        focoInicial: pergunta
        function abrir(entrada) {
            editando = entrada !== null
            idDaEntrada = entrada ? entrada.id : ""
            pergunta.text = entrada ? entrada.pergunta : ""
            resposta.text = entrada ? entrada.resposta : ""
            open()
        }
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 10
            Texto { text: Idioma.t("Pergunta") }
            CampoDeTexto {
                id: pergunta
                objectName: "equipe-campo-pergunta"
                Layout.fillWidth: true
                Accessible.name: Idioma.t("Pergunta")
            }
            Texto { text: Idioma.t("Resposta") }
            AreaDeTexto {
                id: resposta
                objectName: "equipe-campo-resposta"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Math.max(2, lineCount), 6) * (font.pixelSize * 1.4) + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                Accessible.name: Idioma.t("Resposta")
            }
        }
        footer: DialogButtonBox {
            Botao { objectName: "equipe-cancelar-memoria"; text: Idioma.t("Cancelar"); onClicked: dialogo.close() }
            Botao {
                objectName: "equipe-salvar-memoria"
                text: Idioma.t("Salvar")
                highlighted: true
                onClicked: {
                    dialogo.close()
                    vm.salvar(dialogo.idDaEntrada, pergunta.text, resposta.text)
                }
            }
        }
    }
}
