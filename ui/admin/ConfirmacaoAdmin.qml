import QtQuick
import QtQuick.Controls
import Vexora.Comum

// `_confirmar`: a title, a text, "Cancelar" and "Confirmar" (filled in the
// error colour when destructive). Any other dismissal answers no.
DialogoVexora {
    id: dialogo
    objectName: "admin-confirmacao"
    property string texto: ""
    property bool destrutiva: false
    property string rotuloDoSim: Idioma.t("Confirmar")
    property var _aoSim: null
    signal respondido(bool sim)
    function perguntar(titulo: string, texto: string, destrutiva: bool, aoSim: var) {
        dialogo.title = titulo
        dialogo.texto = texto
        dialogo.destrutiva = destrutiva
        dialogo._aoSim = aoSim
        open()
    }
    icone: destrutiva ? "aviso" : "caixaMarcada"
    corDoIcone: destrutiva ? Tema.erro : Tema.primaria
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (Overlay.overlay ? Overlay.overlay.width : 460) - 32)
    focoInicial: cancelar
    Label {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: dialogo.texto
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "admin-confirmacao-sim"
            text: dialogo.rotuloDoSim
            highlighted: true
            perigo: dialogo.destrutiva
            onClicked: {
                const f = dialogo._aoSim
                dialogo._aoSim = null
                dialogo.close()
                if (f) f()
            }
        }
        Botao {
            id: cancelar
            objectName: "admin-confirmacao-nao"
            text: Idioma.t("Cancelar")
            onClicked: dialogo.close()
        }
    }
    onClosed: _aoSim = null
}
