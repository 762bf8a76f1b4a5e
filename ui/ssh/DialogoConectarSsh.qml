import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// "Conectar por SSH": server, port, user, password, the key picked from
// ~/.ssh and its passphrase; "Testar" tries the login without keeping
// anything, "Conectar" hands the form to the terminal.
PainelDoSsh {
    id: dialogo
    objectName: "dialogoConectarSsh"
    title: Idioma.t("Conectar por SSH")
    larguraPedida: 480
    alturaPedida: 560
    focoInicial: campoServidor

    FormularioSsh {
        id: form
        pedido: dialogo.pedido
    }

    component Rotulo: Text {
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
        textFormat: Text.PlainText
        Accessible.ignored: true
    }

    header: RowLayout {
        spacing: 8
        Text {
            objectName: "tituloDoDialogo"
            Layout.leftMargin: 20
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: dialogo.title
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(18)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Botao {
            objectName: "ssh-do-ssh"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            flat: true
            icone: "pasta"
            text: Idioma.t("Do ~/.ssh")
            Accessible.name: Idioma.t("Do ~/.ssh")
            onClicked: {
                const lidos = form.lerDoSsh()
                if (lidos.hosts === undefined) return
                escolha.hosts = lidos.hosts
                escolha.chaves = lidos.chaves
                escolha.open()
            }
        }
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: coluna.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        ColumnLayout {
            id: coluna
            width: parent.width
            spacing: 6
            GridLayout {
                Layout.fillWidth: true
                columns: dialogo.estreito ? 1 : 2
                columnSpacing: 12
                rowSpacing: 6
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Rotulo { text: Idioma.t("Servidor") }
                    CampoDeTexto {
                        id: campoServidor
                        objectName: "ssh-servidor"
                        Layout.fillWidth: true
                        text: form.servidor
                        onTextEdited: form.servidor = text
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
                        selectByMouse: true
                        Accessible.name: Idioma.t("Servidor")
                    }
                }
                ColumnLayout {
                    Layout.preferredWidth: dialogo.estreito ? -1 : 110
                    Layout.fillWidth: dialogo.estreito
                    spacing: 4
                    Rotulo { text: Idioma.t("Porta") }
                    CampoDeTexto {
                        objectName: "ssh-porta"
                        Layout.fillWidth: true
                        text: form.porta
                        onTextEdited: form.porta = text
                        inputMethodHints: Qt.ImhDigitsOnly
                        selectByMouse: true
                        Accessible.name: Idioma.t("Porta")
                    }
                }
            }
            Rotulo { text: Idioma.t("Usuário") }
            CampoDeTexto {
                objectName: "ssh-usuario"
                Layout.fillWidth: true
                text: form.usuario
                onTextEdited: form.usuario = text
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                selectByMouse: true
                Accessible.name: Idioma.t("Usuário")
            }
            Rotulo {
                id: rotuloSenha
                text: form.senhaSalva ? Idioma.t("Senha salva neste aparelho") : Idioma.t("Senha")
            }
            CampoDeTexto {
                objectName: "ssh-senha"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                passwordCharacter: "•"
                placeholderText: form.senhaSalva ? Idioma.t("Digite somente para substituir") : ""
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: form.senha
                onTextEdited: form.senha = text
                Accessible.name: rotuloSenha.text
                property string nomeAcessivel: rotuloSenha.text
            }
            Rotulo { visible: form.chave !== ""; text: Idioma.t("Chave") }
            RowLayout {
                visible: form.chave !== ""
                Layout.fillWidth: true
                spacing: 4
                CampoDeTexto {
                    objectName: "ssh-chave"
                    Layout.fillWidth: true
                    readOnly: true
                    text: form.chave
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.name: Idioma.t("Chave")
                }
                BotaoDeFerramenta {
                    objectName: "ssh-sem-chave"
                    icone: "fechar"
                    dica: Idioma.t("Não usar chave")
                    Accessible.name: Idioma.t("Não usar chave")
                    onClicked: form.naoUsarChave()
                }
            }
            Rotulo { id: rotuloSenhaDaChave; visible: form.chave !== ""; text: Idioma.t("Senha da chave (se tiver)") }
            CampoDeTexto {
                objectName: "ssh-senha-da-chave"
                visible: form.chave !== ""
                Layout.fillWidth: true
                echoMode: TextInput.Password
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: form.senhaDaChave
                onTextEdited: form.senhaDaChave = text
                Accessible.name: rotuloSenhaDaChave.text
                property string nomeAcessivel: rotuloSenhaDaChave.text
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Idioma.t("Senha validada fica protegida no cofre deste aparelho. Chaves PEM podem vir do arquivo local ou do cofre da sua conta.")
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                objectName: "ssh-mensagem"
                visible: form.mensagem !== ""
                readonly property bool certa: form.mensagemCerta
                Layout.fillWidth: true
                Layout.preferredHeight: textoDaMensagem.implicitHeight + 16
                radius: 10
                color: certa ? Qt.rgba(0.086, 0.639, 0.290, 0.14) : Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.14)
                Text {
                    font.family: Tema.familia
                    id: textoDaMensagem
                    objectName: "ssh-texto-da-mensagem"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                    leftPadding: 22
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: form.mensagem
                    color: parent.certa ? "#16A34A" : Tema.erro
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                    Icone { y: 1; nome: form.mensagemCerta ? "certo" : "aviso"; cor: textoDaMensagem.color; lado: 16 }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Botao {
            objectName: "ssh-testar"
            Layout.leftMargin: 20
            Layout.bottomMargin: 16
            enabled: !form.testando
            icone: form.testando ? "" : "rede"
            text: Idioma.t("Testar")
            Accessible.name: Idioma.t("Testar")
            onClicked: form.testar()
            IndicadorDeEspera {
                visible: form.testando
                running: visible
                width: 18
                height: 18
                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            }
        }
        Item { Layout.fillWidth: true }
        Botao {
            objectName: "ssh-cancelar"
            Layout.bottomMargin: 16
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: dialogo.responder(false)
        }
        Botao {
            objectName: "ssh-conectar"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            highlighted: true
            text: Idioma.t("Conectar")
            onClicked: if (form.conectar()) dialogo.resposta = true
        }
    }

    EscolhaDoSsh {
        id: escolha
        onEscolhida: (entrada) => form.usarDoSsh(entrada)
    }
}
