import QtQuick
import QtQuick.Controls
import Vexora.Comum

// "Trocar senha": two hidden fields, one button that shows or hides both.
// "Salvar" waits for 8 characters typed twice; the fields are emptied
// whenever the dialog closes, so the password lives only in this request.
DialogoVexora {
    id: dialogo
    objectName: "admin-senha-dialogo"
    property bool mostrar: false
    signal salvar(string senha)
    title: Idioma.t("Trocar senha")
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 440) - 32)
    focoInicial: nova
    readonly property bool aceita: nova.text.length >= 8 && nova.text === confirmacao.text
    Column {
        width: parent ? parent.width : 0
        spacing: 10
        Row {
            width: parent.width
            spacing: 6
            CampoDeTexto {
                id: nova
                objectName: "admin-senha-nova"
                width: parent.width - olho.width - 6
                echoMode: dialogo.mostrar ? TextInput.Normal : TextInput.Password
                passwordCharacter: "\u2022"
                placeholderText: Idioma.t("Nova senha")
                Accessible.name: Idioma.t("Nova senha")
                property string nomeAcessivel: Idioma.t("Nova senha")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            BotaoDeFerramenta {
                id: olho
                objectName: "admin-senha-mostrar"
                icone: dialogo.mostrar ? "olhoFechado" : "olho"
                dica: dialogo.mostrar ? Idioma.t("Esconder") : Idioma.t("Mostrar")
                Accessible.name: dica
                onClicked: dialogo.mostrar = !dialogo.mostrar
            }
        }
        CampoDeTexto {
            id: confirmacao
            objectName: "admin-senha-confirmacao"
            width: parent.width
            echoMode: dialogo.mostrar ? TextInput.Normal : TextInput.Password
            passwordCharacter: "\u2022"
            placeholderText: Idioma.t("Confirmar nova senha")
            Accessible.name: Idioma.t("Confirmar nova senha")
            property string nomeAcessivel: Idioma.t("Confirmar nova senha")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        }
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("Pelo menos 8 caracteres. A pessoa é avisada na caixa dela.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "admin-senha-salvar"
            text: Idioma.t("Salvar")
            highlighted: true
            onClicked: {
                if (!dialogo.aceita) return
                const s = nova.text
                dialogo.close()
                dialogo.salvar(s)
            }
        }
        Botao {
            objectName: "admin-senha-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: dialogo.close()
        }
    }
    onAboutToShow: mostrar = false
    onClosed: {
        nova.clear()
        confirmacao.clear()
        mostrar = false
    }
}
