import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// A social login whose e-mail already has an account: the account's
// password, or a code mailed to it, before the two are joined. Only
// "Cancelar" or Escape closes it without an answer; the fields are emptied
// whenever it closes.
DialogoVexora {
    id: dialogo
    objectName: "conta-prova-dialogo"
    // The sign-in screen's state; a blank one until it is given.
    property ContaPageState estado: ContaPageState {}
    property bool _respondido: true
    title: Idioma.t("Esta conta já existe")
    closePolicy: Popup.CloseOnEscape
    focoInicial: estado.provaCodigoEnviado ? codigo as Item : estado.provaTemSenha ? senha as Item : mandar as Item

    function abrir() {
        _respondido = false
        open()
    }
    function confirmar() {
        if (_respondido || !estado.confirmarProva(senha.text, codigo.text)) return
        _respondido = true
        close()
    }
    onClosed: {
        if (!_respondido) {
            _respondido = true
            estado.cancelarProva()
        }
        senha.text = ""
        codigo.text = ""
    }
    Connections {
        target: dialogo.estado
        function onMudou() { if (dialogo.opened && dialogo.estado.provaCodigoEnviado && !codigo.activeFocus) codigo.forceActiveFocus() }
    }

    component Rotulo: Text {
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    component Campo: CampoDeTexto {
        width: parent.width
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13.5)
        onAccepted: dialogo.confirmar()
        background: Rectangle { radius: 10; color: Tema.superficieAlta }
    }

    Column {
        width: parent.width
        spacing: 12
        Label {
            objectName: "conta-prova-texto"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialogo.estado.provaTexto
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Column {
            width: parent.width
            spacing: 4
            visible: dialogo.estado.provaTemSenha && !dialogo.estado.provaCodigoEnviado
            Rotulo { text: Idioma.t("Senha atual da conta") }
            Campo {
                id: senha
                objectName: "conta-prova-senha"
                echoMode: TextInput.Password
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                Accessible.name: Idioma.t("Senha atual da conta")
                // Read by the password field's interface: Qt hides the name above there.
                property string nomeAcessivel: Idioma.t("Senha atual da conta")
            }
        }
        Column {
            width: parent.width
            spacing: 4
            visible: dialogo.estado.provaCodigoEnviado
            Label {
                objectName: "conta-prova-enviado"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Idioma.t("Mandamos um código de 6 dígitos para") + " " + dialogo.estado.provaEmail + "."
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rotulo { text: Idioma.t("Código do e-mail") }
            Campo {
                id: codigo
                objectName: "conta-prova-codigo"
                maximumLength: 6
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: Idioma.t("Código do e-mail")
            }
        }
        Botao {
            id: mandar
            objectName: "conta-prova-mandar"
            visible: !dialogo.estado.provaCodigoEnviado
            enabled: !dialogo.estado.provaEnviando
            icone: dialogo.estado.provaEnviando ? "" : "balao"
            text: (dialogo.estado.provaTemSenha ? Idioma.t("Prefiro receber um código no e-mail") : Idioma.t("Mandar código para o e-mail"))
            Accessible.name: dialogo.estado.provaTemSenha ? Idioma.t("Prefiro receber um código no e-mail") : Idioma.t("Mandar código para o e-mail")
            onClicked: dialogo.estado.mandarCodigo()
            IndicadorDeEspera { anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter } width: 20; height: 20; running: dialogo.estado.provaEnviando; visible: running; Accessible.ignored: true }
        }
        Text {
            objectName: "conta-prova-erro"
            visible: dialogo.estado.provaErro !== ""
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialogo.estado.provaErro
            color: Tema.erro
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Botao {
                objectName: "conta-prova-cancelar"
                text: Idioma.t("Cancelar")
                onClicked: dialogo.close()
            }
            Botao {
                objectName: "conta-prova-confirmar"
                visible: dialogo.estado.provaCodigoEnviado || dialogo.estado.provaTemSenha
                highlighted: true
                text: Idioma.t("Confirmar e vincular")
                onClicked: dialogo.confirmar()
            }
        }
    }
}
