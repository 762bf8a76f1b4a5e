import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Permissoes

// One question of a gate: the request exactly as it will run, the gate, and
// the answers. It stays until a button is pressed.
DialogoVexora {
    id: dialogo
    // Over the whole window, whichever item builds it.
    parent: Overlay.overlay
    anchors.centerIn: parent
    objectName: "DialogoDeAutorizacao"
    property int idPergunta: 0
    property string porta: ""
    property string texto: ""
    property string nota: ""
    property bool ofereceSempre: true
    property bool incomum: false
    property string aceitar: "Executar uma vez"
    property string rotuloDoSempre: "Sempre este comando"
    property bool _respondido: false
    width: Math.min(580, parent ? parent.width - 32 : 580)
    icone: "aviso"
    focoInicial: recusar
    Column {
        spacing: 10
        width: Math.min(540, dialogo.availableWidth)
        Label {
            objectName: "portaDaPergunta"
            width: parent.width
            text: Idioma.t(dialogo.porta) + ":"
            textFormat: Text.PlainText
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.weight: Font.DemiBold
        }
        Rectangle {
            width: parent.width
            height: Math.min(150, corpo.implicitHeight + 20)
            radius: 10
            color: Tema.superficieAlta
            border.color: Tema.contornoVariante
            Flickable {
                id: rolagem
                anchors.fill: parent
                anchors.margins: 10
                contentHeight: corpo.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: BarraDeRolagem { policy: rolagem.contentHeight > rolagem.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
                TextEdit {
                    id: corpo
                    objectName: "textoDaPergunta"
                    width: rolagem.width - 12
                    text: dialogo.texto
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    // A path breaks after its separators, a word only when it alone is too long.
                    wrapMode: TextEdit.Wrap
                    color: Tema.sobreSuperficie
                    selectionColor: Tema.foco
                    font.family: Tema.mono
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: dialogo.texto
                }
            }
        }
        Label {
            objectName: "avisoIncomum"
            visible: dialogo.incomum
            width: parent.width
            text: Idioma.t("Atenção: este pedido tem caracteres invisíveis (mostrados como códigos) ou letras de outros alfabetos que imitam as latinas.")
            wrapMode: Text.Wrap
            color: Tema.erro
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
        Label {
            objectName: "notaDaPergunta"
            width: parent.width
            text: Idioma.t(dialogo.nota)
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "executarUmaVez"
            text: Idioma.t(dialogo.aceitar)
            highlighted: true
            contentItem: Label {
                text: Idioma.t(dialogo.aceitar)
                color: Tema.sobrePrimaria
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                horizontalAlignment: Text.AlignHCenter
                Accessible.ignored: true
            }
            background: Rectangle { color: Tema.primaria; radius: Tema.raioDoBotao }
            onClicked: dialogo.responder("sim")
        }
        Botao {
            objectName: "sempreEsteComando"
            visible: dialogo.ofereceSempre
            flat: true
            text: Idioma.t(dialogo.rotuloDoSempre)
            onClicked: dialogo.responder("sempre")
        }
        Botao {
            id: recusar
            objectName: "recusar"
            flat: true
            text: Idioma.t("Recusar")
            onClicked: dialogo.responder("nao")
        }
    }
    function responder(r: string) {
        _respondido = true
        close()
        PedidosDeAutorizacao.responder(idPergunta, r)
    }
    onClosed: if (!_respondido) PedidosDeAutorizacao.responder(idPergunta, "")
}
