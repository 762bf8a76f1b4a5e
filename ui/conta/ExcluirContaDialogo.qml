import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// "Excluir minha conta?": the current password and an explicit "I
// understand"; it stays open with the service's sentence when refused. The
// password field is emptied whenever the dialog closes.
DialogoVexora {
    id: dialogo
    objectName: "excluir-conta-dialogo"
    title: Idioma.t("Excluir minha conta?")
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (Overlay.overlay ? Overlay.overlay.width : 480) - 32)
    focoInicial: senha
    // The service took the deletion.
    signal excluida()

    ExcluirContaState {
        id: vm
        onAceita: {
            dialogo.close()
            dialogo.excluida()
        }
    }
    function abrir() {
        senha.text = ""
        entendi.checked = false
        vm.limpar()
        open()
    }
    onClosed: senha.text = ""

    Column {
        width: parent.width
        spacing: 12
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("Apaga para sempre a sua conta, as conversas guardadas no servidor, os arquivos que você enviou e o saldo que ainda houver. Não dá para desfazer nem para recuperar depois.")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label { text: Idioma.t("Sua senha atual"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
        CampoDeTexto {
            id: senha
            objectName: "excluir-senha"
            width: parent.width
            enabled: !vm.ocupado
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            Accessible.name: Idioma.t("Sua senha atual")
            Accessible.description: Idioma.t("Deixe em branco se você entra pelo Google, pelo Facebook ou pela Apple.")
            property string nomeAcessivel: Idioma.t("Sua senha atual")
            background: Rectangle { radius: 10; color: "transparent"; border.color: senha.activeFocus ? Tema.primaria : Tema.contornoVariante }
        }
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: Idioma.t("Deixe em branco se você entra pelo Google, pelo Facebook ou pela Apple.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            Accessible.ignored: true
        }
        CaixaDeMarcar {
            id: entendi
            objectName: "excluir-entendi"
            enabled: !vm.ocupado
            text: Idioma.t("Entendi que não dá para desfazer.")
            font.family: Tema.familia
            Accessible.name: text
        }
        Text {
            objectName: "excluir-erro"
            visible: vm.erro !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: vm.erro
            color: Tema.erro
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Botao { objectName: "excluir-ficar"; flat: true; enabled: !vm.ocupado; text: Idioma.t("Ficar"); onClicked: dialogo.close() }
            Botao {
                objectName: "excluir-confirmar"
                highlighted: true
                perigo: true
                enabled: entendi.checked && !vm.ocupado
                text: Idioma.t("Excluir minha conta")
                onClicked: vm.excluir(senha.text)
                IndicadorDeEspera { anchors.centerIn: parent; width: 22; height: 22; running: vm.ocupado; visible: running; Accessible.ignored: true }
            }
        }
    }
}
