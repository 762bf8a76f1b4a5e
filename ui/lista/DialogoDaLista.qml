import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A question of the list: a title, a body or a text field, and buttons
// given as records {valor, rotulo, principal, perigo}. Answers with
// `respondido(valor, texto)`; closing by Escape answers nothing.
DialogoVexora {
    id: dialogo
    objectName: "dialogoDaLista"
    property string corpo: ""
    property bool comCampo: false
    property alias texto: campo.text
    property string dicaDoCampo: ""
    property var botoes: []
    signal respondido(string valor, string texto)
    width: Math.min(440, parent ? parent.width - 32 : 440)
    closePolicy: Popup.CloseOnEscape
    focoInicial: comCampo ? campo : null

    function responder(valor) {
        const t = campo.text
        close()
        respondido(valor, t)
    }

    Column {
        width: dialogo.availableWidth
        spacing: 12
        Label {
            objectName: "corpoDoDialogo"
            visible: dialogo.corpo !== ""
            width: dialogo.availableWidth
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialogo.corpo
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
        }
        CampoDeTexto {
            id: campo
            objectName: "campoDoDialogo"
            visible: dialogo.comCampo
            width: dialogo.availableWidth
            placeholderText: dialogo.dicaDoCampo
            selectByMouse: true
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(14)
            color: Tema.sobreSuperficie
            Accessible.name: dialogo.dicaDoCampo !== "" ? dialogo.dicaDoCampo : dialogo.title
            onAccepted: {
                for (let i = 0; i < dialogo.botoes.length; ++i)
                    if (dialogo.botoes[i].principal) return dialogo.responder(dialogo.botoes[i].valor)
            }
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Repeater {
            model: dialogo.botoes.slice().reverse()
            delegate: Botao {
                id: botaoDoDialogo
                required property var modelData
                objectName: "dialogo-" + modelData.valor
                text: modelData.rotulo
                flat: !modelData.principal
                highlighted: modelData.principal === true
                // The main answer is filled: in the error colour when it destroys.
                perigo: modelData.perigo === true
                onClicked: dialogo.responder(botaoDoDialogo.modelData.valor)
            }
        }
    }
}
