import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The question before a switch-off or a deletion; only its button goes on.
DialogoVexora {
    id: dialogo
    objectName: "painel-confirmacao"
    property string texto: ""
    property string botao: ""
    signal confirmado()
    function abrir(t: string, x: string, b: string) {
        title = t
        texto = x
        botao = b
        open()
    }
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    width: Math.min(440, larguraMaxima)
    x: ((parent ? parent.width : 0) - width) / 2
    y: ((parent ? parent.height : 0) - height) / 2
    focoInicial: cancelar
    contentItem: Label {
        text: dialogo.texto
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "painel-confirmacao-sim"
            highlighted: true
            text: dialogo.botao
            Accessible.name: text
            onClicked: { dialogo.close(); dialogo.confirmado() }
        }
        Botao {
            id: cancelar
            objectName: "painel-confirmacao-cancelar"
            text: Idioma.t("Cancelar")
            Accessible.name: text
            onClicked: dialogo.close()
        }
    }
}
