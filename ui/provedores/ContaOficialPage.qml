import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Provedores

// The official-account page of a vendor coding tool: whether it is
// installed and signed in, the account's models, and the actions that
// install it, sign it in or out and test it. The account and its token stay
// inside the vendor's own client.
Item {
    id: pagina
    objectName: "ContaOficialPage"
    // The provider page's state; a page loaded alone has one of its own.
    property ProviderPageState estado: ProviderPageState {}

    AreaDeRolagem {
        id: rolagem
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        Column {
            id: corpo
            width: Math.min(720, rolagem.availableWidth - 40)
            x: (rolagem.availableWidth - width) / 2
            topPadding: 20
            bottomPadding: 28
            spacing: 18

            Row {
                spacing: 12
                Rectangle {
                    width: 44; height: 44; radius: 14
                    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.14)
                    Icone { anchors.centerIn: parent; nome: "escudo"; cor: Tema.primaria; lado: 24 }
                }
                Column {
                    width: corpo.width - 56
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "nomeDaContaOficial"
                        width: parent.width
                        text: pagina.estado.nome
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(17)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        visible: text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: pagina.estado.descricaoDoPreset
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                    }
                }
            }

            Rectangle {
                id: caixa
                objectName: "estadoDaContaOficial"
                width: parent.width
                height: Math.max(linhaDaCaixa.implicitHeight, acao.height) + 28
                radius: 14
                color: Tema.superficie
                border.color: Tema.contornoVariante
                readonly property string face: pagina.estado.faceDoEstado
                Accessible.role: Accessible.StaticText
                Accessible.name: pagina.estado.tituloDoEstado + ". " + pagina.estado.detalheDoEstado
                Row {
                    id: linhaDaCaixa
                    x: 14; y: 14
                    width: parent.width - 28 - acao.width
                    spacing: 12
                    Icone {
                        nome: caixa.face === "conectado" ? "certo" : caixa.face === "desk" ? "computador" : "escudo"
                        cor: caixa.face === "conectado" ? "#15803D" : Tema.sobreSuperficieVariante
                        lado: 22
                    }
                    Column {
                        width: parent.width - 40
                        spacing: 2
                        Label {
                            objectName: "tituloDoEstado"
                            text: pagina.estado.tituloDoEstado
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(14)
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "detalheDoEstado"
                            width: parent.width
                            text: pagina.estado.detalheDoEstado
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                        }
                    }
                }
                Item {
                    id: acao
                    anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    width: pagina.estado.ocupado ? 28
                           : (botaoDaConta.visible ? botaoDaConta.implicitWidth : 0)
                             + (sairSemEstado.visible ? sairSemEstado.implicitWidth + 8 : 0)
                    height: 36
                    IndicadorDeEspera {
                        visible: pagina.estado.ocupado
                        running: visible
                        anchors.centerIn: parent
                        width: 28; height: 28
                        Accessible.name: Idioma.t("Aguarde")
                    }
                    Botao {
                        id: botaoDaConta
                        objectName: "acaoDaContaOficial"
                        anchors.right: parent.right
                        visible: !pagina.estado.ocupado && caixa.face !== "desk"
                        flat: caixa.face === "conectado"
                        text: caixa.face === "conectado" ? Idioma.t("Desconectar")
                              : caixa.face === "instalar" ? Idioma.t("Instalar") : Idioma.t("Conectar")
                        onClicked: {
                            if (caixa.face === "conectado") confirmarDesconexao.open()
                            else pagina.estado.conectarContaOficial()
                        }
                    }
                    Botao {
                        id: sairSemEstado
                        objectName: "desconectarSemEstado"
                        anchors { right: botaoDaConta.left; rightMargin: 8 }
                        visible: !pagina.estado.ocupado && pagina.estado.desconectarSemEstado
                        flat: true
                        text: Idioma.t("Desconectar")
                        onClicked: confirmarDesconexao.open()
                    }
                }
            }

            BlocoDeVersaoDoProvedor {
                width: parent.width
                runtimeId: pagina.estado.suportado && pagina.estado.clienteInstalado ? pagina.estado.runtimeId : ""
            }

            Column {
                visible: pagina.estado.modelosDaConta.length > 0
                width: parent.width
                spacing: 8
                Label {
                    text: Idioma.t("Modelos disponíveis")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.Bold
                }
                Flow {
                    objectName: "modelosDaContaOficial"
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: pagina.estado.modelosDaConta
                        delegate: Rectangle {
                            id: ficha
                            required property var modelData
                            objectName: "ficha-" + modelData.id
                            height: rotuloDaFicha.implicitHeight + 10
                            width: rotuloDaFicha.implicitWidth + 20
                            radius: height / 2
                            color: modelData.padrao ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.18) : Tema.superficieAlta
                            border.color: modelData.padrao ? Tema.primaria : "transparent"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.rotulo
                            Label {
                                id: rotuloDaFicha
                                anchors.centerIn: parent
                                text: ficha.modelData.rotulo
                                textFormat: Text.PlainText
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12)
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: 10
                Botao {
                    objectName: "atualizarStatus"
                    enabled: !pagina.estado.ocupado
                    text: Idioma.t("Atualizar status")
                    onClicked: pagina.estado.atualizarStatus()
                }
                Botao {
                    objectName: "testarCode"
                    enabled: !pagina.estado.ocupado && pagina.estado.suportado && pagina.estado.clienteInstalado
                    text: Idioma.t("Testar Code")
                    onClicked: pagina.estado.testar()
                }
            }

            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: Idioma.t("Este perfil usa somente o cliente oficial. Modelos, autenticação e limites são definidos pelo provedor; não há URL, chave de API, temperatura ou ajustes de modelo para editar aqui.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }

            Rectangle {
                objectName: "mensagemDaContaOficial"
                visible: pagina.estado.mensagem !== ""
                width: parent.width
                height: textoDaMensagem.implicitHeight + 24
                radius: 12
                readonly property color cor: pagina.estado.mensagemDeSucesso ? "#16A34A" : Tema.erro
                color: Qt.rgba(cor.r, cor.g, cor.b, 0.10)
                Text {
                    id: textoDaMensagem
                    objectName: "textoDaMensagemDaContaOficial"
                    x: 14; y: 12
                    width: parent.width - 28
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: pagina.estado.mensagem
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }

            MatrizCertificacaoCode {
                width: parent.width
                matriz: pagina.estado.matrizCode
            }
        }
    }

    DialogoVexora {
        id: confirmarDesconexao
        objectName: "confirmarDesconexao"
        anchors.centerIn: parent
        width: Math.min(460, pagina.width - 32)
        closePolicy: Popup.CloseOnEscape
        title: Idioma.t("Desconectar conta oficial?")
        focoInicial: cancelarDesconexao
        Label {
            width: confirmarDesconexao.availableWidth
            wrapMode: Text.Wrap
            text: Idioma.t("Isso encerra a sessão deste provedor neste computador. O cliente continua instalado e você pode conectar novamente quando quiser.")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
        }
        footer: BotoesDoDialogo {
            Botao {
                objectName: "confirmarDesconectar"
                highlighted: true
                perigo: true
                text: Idioma.t("Desconectar")
                onClicked: { confirmarDesconexao.close(); pagina.estado.desconectarContaOficial() }
            }
            Botao {
                id: cancelarDesconexao
                objectName: "cancelarDesconectar"
                text: Idioma.t("Cancelar")
                onClicked: confirmarDesconexao.close()
            }
        }
    }
}
