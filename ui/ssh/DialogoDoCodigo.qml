import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// The six digits shown on the other device; passed on as typed.
DialogoVexora {
    id: dialogo
    objectName: "dialogoDoCodigo"
    property int indice: -1
    signal confirmado(int indice, string texto)
    parent: Overlay.overlay
    width: Math.min(380, (parent ? parent.width : 0) - 32)
    x: ((parent ? parent.width : 0) - width) / 2
    y: ((parent ? parent.height : 0) - height) / 2
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focoInicial: campo

    function perguntar(i, nome) {
        indice = i
        title = Idioma.t("Código de") + " " + nome
        campo.text = ""
        open()
    }
    function confirmar() {
        const texto = campo.text
        close()
        confirmado(indice, texto)
    }

    ColumnLayout {
        width: dialogo.availableWidth
        spacing: 10
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Idioma.t("Os seis dígitos que aparecem no outro aparelho.")
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CampoDeTexto {
            id: campo
            objectName: "codigo-campo"
            Layout.fillWidth: true
            maximumLength: 6
            inputMethodHints: Qt.ImhDigitsOnly
            horizontalAlignment: TextInput.AlignHCenter
            font.pixelSize: Tema.tamanho(26)
            font.letterSpacing: 6
            Accessible.name: dialogo.title
            onAccepted: dialogo.confirmar()
        }
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Botao {
            objectName: "codigo-cancelar"
            Layout.bottomMargin: 16
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: dialogo.close()
        }
        Botao {
            objectName: "codigo-abrir"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            highlighted: true
            text: Idioma.t("Abrir")
            onClicked: dialogo.confirmar()
        }
    }
}
