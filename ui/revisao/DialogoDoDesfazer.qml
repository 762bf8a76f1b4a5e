import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Revisao

// The question before a turn's files go back, as its dry run answered it:
// "Desfazer" only when something will go back, "Cancelar" (or "Fechar")
// and Escape leave every file as it is.
DialogoVexora {
    id: dialogo
    objectName: "confirmarDesfazerTurno"
    property PerguntaDoDesfazer pergunta: null
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 40 : 460)
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Desfazer alterações deste turno?")
    focoInicial: naoDesfazer
    contentItem: Label {
        objectName: "textoDoDesfazer"
        text: dialogo.pergunta ? dialogo.pergunta.texto : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "confirmarDesfazer"
            visible: dialogo.pergunta !== null && dialogo.pergunta.podeDesfazer
            icone: "desfazer"
            text: Idioma.t("Desfazer")
            highlighted: true
            Accessible.name: Idioma.t("Desfazer")
            onClicked: { dialogo.close(); dialogo.pergunta.confirmar() }
        }
        Botao {
            id: naoDesfazer
            objectName: "cancelarDesfazer"
            text: dialogo.pergunta && dialogo.pergunta.podeDesfazer ? Idioma.t("Cancelar") : Idioma.t("Fechar")
            flat: true
            onClicked: dialogo.close()
        }
    }
}
