import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A dialog with an optional title field and a message of 3 to 6 lines:
// "Aviso para todos" (with the title) or "Aviso para esta pessoa".
DialogoVexora {
    id: dialogo
    objectName: "admin-mensagem-dialogo"
    property bool comTitulo: false
    property string ajuda: ""
    property string rotuloDoEnvio: Idioma.t("Enviar")
    signal enviar(string titulo, string mensagem)
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (Overlay.overlay ? Overlay.overlay.width : 480) - 32)
    focoInicial: comTitulo ? campoTitulo : campoMensagem
    Column {
        width: parent ? parent.width : 0
        spacing: 10
        CampoDeTexto {
            id: campoTitulo
            objectName: "admin-mensagem-titulo"
            visible: dialogo.comTitulo
            width: parent.width
            placeholderText: Idioma.t("Título (opcional)")
            Accessible.name: Idioma.t("Título (opcional)")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
        }
        AreaDeRolagem {
            id: rolagem
            width: parent.width
            height: Math.min(Math.max(campoMensagem.implicitHeight, 3 * 20 + 16), 6 * 20 + 16)
            property Item anelDoFoco: rolagem
            AreaDeTexto {
                id: campoMensagem
                objectName: "admin-mensagem-texto"
                wrapMode: TextArea.Wrap
                placeholderText: Idioma.t("Mensagem")
                Accessible.name: Idioma.t("Mensagem")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                textFormat: TextEdit.PlainText
            }
        }
        Label {
            visible: dialogo.ajuda !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: dialogo.ajuda
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "admin-mensagem-enviar"
            text: dialogo.rotuloDoEnvio
            highlighted: true
            onClicked: {
                const t = campoTitulo.text, m = campoMensagem.text
                dialogo.close()
                dialogo.enviar(t, m)
            }
        }
        Botao {
            objectName: "admin-mensagem-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: dialogo.close()
        }
    }
    // Every opening starts empty.
    onAboutToShow: {
        campoTitulo.clear()
        campoMensagem.clear()
    }
}
