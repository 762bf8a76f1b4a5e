import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// "Manter esta conexão ativa na nuvem": the key that will go to the
// service (found, pasted or picked from a file) and its passphrase. The
// dialog sends nothing itself.
PainelDoSsh {
    id: dialogo
    objectName: "dialogoHostNaNuvem"
    title: Idioma.t("Manter esta conexão ativa na nuvem")
    larguraPedida: 640
    alturaPedida: 720
    padding: estreito ? 12 : 20
    focoInicial: vm.encontrada ? ativar as Item : campoDaChave as Item

    EstadoDoHostNaNuvem {
        id: vm
        pedido: dialogo.pedido
    }

    component Texto: Text {
        property bool fraco: false
        property real tamanho: 13
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Caixa: Rectangle {
        default property alias conteudo: dentro.data
        Layout.fillWidth: true
        Layout.preferredHeight: dentro.implicitHeight + 24
        radius: 12
        border.color: Tema.contornoVariante
        ColumnLayout {
            id: dentro
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 8
        }
    }

    header: RowLayout {
        spacing: 12
        Rectangle {
            Layout.leftMargin: 20
            Layout.topMargin: 16
            width: 40
            height: 40
            radius: 12
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.14)
            Icone { anchors.centerIn: parent; nome: "nuvem"; cor: Tema.primaria; lado: 22 }
        }
        ColumnLayout {
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "tituloDoDialogo"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: dialogo.title
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: dialogo.estreito ? 19 : 21
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Idioma.t("O Vexora mantém a sessão conectada mesmo com este aparelho desligado. Você pode retomá-la de qualquer dispositivo.")
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        BotaoDeFerramenta {
            objectName: "host-nuvem-fechar"
            Layout.rightMargin: 12
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 12
            icone: "fechar"
            dica: Idioma.t("Fechar")
            Accessible.name: Idioma.t("Fechar")
            onClicked: dialogo.responder(undefined)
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
            objectName: "host-nuvem-painel"
            width: parent.width
            spacing: 12
            Caixa {
                color: Tema.superficieAlta
                RowLayout {
                    spacing: 8
                    Icone { nome: "servidor"; cor: Tema.sobreSuperficieVariante; lado: 16 }
                    Texto { text: Idioma.t("Conexão"); fraco: true; tamanho: 11; Layout.fillWidth: false }
                    Texto { objectName: "host-nuvem-rotulo"; text: vm.rotulo; font.bold: true; wrapMode: Text.NoWrap; elide: Text.ElideRight }
                }
            }
            // The key found for the connection.
            Caixa {
                visible: vm.encontrada
                color: Qt.rgba(0.086, 0.639, 0.290, 0.10)
                border.color: Qt.rgba(0.086, 0.639, 0.290, 0.4)
                RowLayout {
                    spacing: 8
                    Icone { nome: "escudo"; cor: "#16A34A"; lado: 20 }
                    Texto { objectName: "host-nuvem-pronta"; text: Idioma.t("Chave pronta"); font.bold: true }
                }
                Texto {
                    fraco: true
                    text: vm.doCofre ? Idioma.t("Protegida no cofre da sua conta. Não é preciso selecionar o arquivo novamente.")
                                     : Idioma.t("Encontrada neste aparelho e usada somente para ativar esta conexão.")
                }
                Botao {
                    objectName: "host-nuvem-outra"
                    Layout.alignment: Qt.AlignRight
                    flat: true
                    text: Idioma.t("Escolher outra chave")
                    onClicked: vm.usarOutraChave()
                }
            }
            // The key entry: pasted or picked from a file.
            Caixa {
                visible: !vm.encontrada
                color: Tema.superficie
                RowLayout {
                    spacing: 8
                    Icone { nome: "chave"; cor: Tema.sobreSuperficieVariante; lado: 20 }
                    Texto { text: Idioma.t("Chave necessária"); font.bold: true }
                }
                Texto {
                    fraco: true
                    text: Idioma.t("O Vexora não conseguiu reutilizar a chave automaticamente. Cole uma chave PEM ou escolha o arquivo usado nesta conexão.")
                }
                Texto { id: rotuloDaChave; text: Idioma.t("Chave privada (PEM)"); fraco: true; tamanho: 12 }
                AreaDeRolagem {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(3, campoDaChave.lineCount), 5) * campoDaChave.font.pixelSize * 1.4 + 16
                    AreaDeTexto {
                        id: campoDaChave
                        objectName: "host-nuvem-chave"
                        text: vm.chave
                        onTextChanged: if (text !== vm.chave) vm.chave = text
                        font.family: Tema.mono
                        font.pixelSize: Tema.tamanho(11)
                        placeholderText: "-----BEGIN OPENSSH PRIVATE KEY-----"
                        wrapMode: TextEdit.WrapAnywhere
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        Accessible.name: rotuloDaChave.text
                        Accessible.description: vm.erro
                        property Item anelDoFoco: parent
                    }
                }
                Texto {
                    objectName: "host-nuvem-erro"
                    visible: vm.erro !== ""
                    text: vm.erro
                    color: Tema.erro
                    tamanho: 12
                    Accessible.role: Accessible.AlertMessage
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: coluna.width >= 400 ? 2 : 1
                    Texto {
                        objectName: "host-nuvem-arquivo"
                        text: vm.arquivo !== "" ? Idioma.t("Arquivo selecionado") + ": " + vm.arquivo : Idioma.t("Nenhum arquivo selecionado")
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        fraco: true
                        tamanho: 12
                    }
                    Botao {
                        objectName: "host-nuvem-escolher-arquivo"
                        Layout.alignment: Qt.AlignRight
                        text: Idioma.t("Escolher arquivo")
                        onClicked: vm.escolherArquivo()
                    }
                }
                Texto { id: rotuloDaSenha; text: Idioma.t("Senha da chave (se tiver)"); fraco: true; tamanho: 12 }
                CampoDeTexto {
                    objectName: "host-nuvem-senha"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: vm.senha
                    onTextEdited: vm.senha = text
                    Accessible.name: rotuloDaSenha.text
                    property string nomeAcessivel: rotuloDaSenha.text
                }
            }
            // The passphrase of a key file found on this device.
            ColumnLayout {
                visible: vm.encontrada && vm.arquivoLocal
                Layout.fillWidth: true
                spacing: 4
                Texto { id: rotuloDaSenhaLocal; text: Idioma.t("Senha da chave (se tiver)"); fraco: true; tamanho: 12 }
                CampoDeTexto {
                    objectName: "host-nuvem-senha-local"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: vm.senha
                    onTextEdited: vm.senha = text
                    Accessible.name: rotuloDaSenhaLocal.text
                    property string nomeAcessivel: rotuloDaSenhaLocal.text
                    Accessible.description: ajuda.text
                }
                Texto { id: ajuda; text: Idioma.t("Necessária somente se o arquivo tiver senha."); fraco: true; tamanho: 11 }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icone { nome: "chave"; cor: Tema.sobreSuperficieVariante; lado: 16 }
                Texto {
                    fraco: true
                    tamanho: 12
                    text: Idioma.t("A chave privada será cifrada no cofre da sua conta. Ao retirar o host da nuvem, ela será apagada.")
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Botao {
            objectName: "host-nuvem-cancelar"
            Layout.bottomMargin: 16
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: dialogo.responder(undefined)
        }
        Botao {
            id: ativar
            objectName: "host-nuvem-ativar"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            highlighted: true
            enabled: vm.chaveValida
            text: Idioma.t("Ativar na nuvem")
            onClicked: vm.ativar()
        }
    }
}
