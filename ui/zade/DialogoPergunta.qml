import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The agent stopped to ask the person: the question and its options exactly
// as the model wrote them (plain text, hidden characters shown as codes), a
// free answer when allowed, and "Deixar a IA decidir". A press outside does
// not close it; it closes by itself when its time runs out.
DialogoVexora {
    id: dialogo
    // Over the whole window, whichever item builds it.
    parent: Overlay.overlay
    anchors.centerIn: parent
    objectName: "DialogoPergunta"
    property int idPergunta: 0
    property string texto: ""
    property var opcoes: []
    property bool permiteOutra: false
    title: Idioma.t("A IA quer sua opinião")
    icone: "?"
    corDoIcone: Tema.primaria
    width: Math.min(580, larguraMaxima)
    // The first option, else the free answer, else "Deixar a IA decidir"
    // (the options' buttons are built after the bindings run).
    onOpened: {
        const primeira = repetidor.count > 0 ? repetidor.itemAt(0) as Item : null
        if (primeira) primeira.forceActiveFocus()
        else if (permiteOutra) outra.forceActiveFocus()
        else decidir.forceActiveFocus()
    }

    function responder(t: string) { PerguntasDaIA.responder(idPergunta, t) }

    // The question scrolls in its own room; the answers stay in view under
    // it (they scroll too when they alone outgrow half the dialog).
    Item {
        id: corpo
        anchors.fill: parent
        implicitWidth: Math.min(540, dialogo.larguraMaxima - dialogo.leftPadding - dialogo.rightPadding)
        implicitHeight: textoDaPergunta.implicitHeight + 12 + respostas.implicitHeight
        readonly property real alturaDasRespostas: Math.min(respostas.implicitHeight, Math.max(140, height * 0.55))

        Flickable {
            id: rolagem
            objectName: "rolagemDaPergunta"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Math.max(0, corpo.height - 12 - corpo.alturaDasRespostas)
            contentWidth: width
            contentHeight: textoDaPergunta.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: BarraDeRolagem { policy: rolagem.contentHeight > rolagem.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            TextEdit {
                id: textoDaPergunta
                objectName: "textoDaPergunta"
                width: rolagem.width - 12
                text: dialogo.texto
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Tema.sobreSuperficie
                selectionColor: Tema.selecao
                selectedTextColor: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: dialogo.texto
            }
        }

        Flickable {
            id: rolagemDasRespostas
            objectName: "rolagemDasRespostas"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: corpo.alturaDasRespostas
            contentWidth: width
            contentHeight: respostas.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: BarraDeRolagem { policy: rolagemDasRespostas.contentHeight > rolagemDasRespostas.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            Column {
                id: respostas
                width: rolagemDasRespostas.width - 12
                spacing: 12
                Column {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        id: repetidor
                        model: dialogo.opcoes
                        delegate: Botao {
                            id: opcao
                            required property string modelData
                            required property int index
                            objectName: "opcao:" + modelData
                            width: respostas.width
                            text: modelData
                            contentItem: Text {
                                text: opcao.text
                                textFormat: Text.PlainText
                                font: opcao.font
                                color: Tema.sobreSuperficie
                                wrapMode: Text.Wrap
                                // A long option keeps the others in view; it is read whole.
                                maximumLineCount: 4
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                                verticalAlignment: Text.AlignVCenter
                                Accessible.ignored: true
                            }
                            onClicked: PerguntasDaIA.escolherOpcao(dialogo.idPergunta, index)
                        }
                    }
                }
                Column {
                    visible: dialogo.permiteOutra
                    width: parent.width
                    spacing: 4
                    Label {
                        text: Idioma.t("Outra")
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.ignored: true
                    }
                    Rectangle {
                        id: cartaoDaOutra
                        width: parent.width
                        height: Math.min(outra.implicitHeight, outra.font.pixelSize * 1.4 * 4 + 16) + 4
                        radius: Tema.raioDoCampo
                        color: Tema.superficieAlta
                        border.color: outra.activeFocus ? Tema.primaria : Tema.contornoVariante
                        AreaDeRolagem {
                            anchors { left: parent.left; right: enviarOutra.left; top: parent.top; bottom: parent.bottom; margins: 2 }
                            AreaDeTexto {
                                id: outra
                                objectName: "pergunta:outra"
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                placeholderText: Idioma.t("Escreva sua resposta")
                                color: Tema.sobreSuperficie
                                selectionColor: Tema.selecao
                                selectedTextColor: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(14)
                                background: null
                                property Item anelDoFoco: cartaoDaOutra
                                Accessible.name: Idioma.t("Outra")
                                Accessible.description: Idioma.t("Escreva sua resposta")
                                EnterEnvia.ativo: true
                                EnterEnvia.onEnviar: dialogo.responder(outra.text)
                            }
                        }
                        BotaoDeFerramenta {
                            id: enviarOutra
                            objectName: "pergunta:enviar"
                            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                            icone: "enviar"
                            dica: Idioma.t("Enviar resposta")
                            Accessible.name: Idioma.t("Enviar resposta")
                            onClicked: dialogo.responder(outra.text)
                        }
                    }
                }
                Label {
                    objectName: "notaDaPergunta"
                    width: parent.width
                    text: Idioma.t("Sem resposta, a IA segue pela opção mais segura e conta qual escolheu.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: decidir
            objectName: "deixarAIADecidir"
            flat: true
            text: Idioma.t("Deixar a IA decidir")
            onClicked: PerguntasDaIA.deixarDecidir(dialogo.idPergunta)
        }
    }
}
