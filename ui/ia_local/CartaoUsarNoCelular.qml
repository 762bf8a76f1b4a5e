import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// "Usar no celular": the phone switch, the bridge's status lines, pairing
// through a QR, the paired phones and their revocation.
Rectangle {
    id: cartao
    objectName: "ia-local-usar-no-celular"
    // A transient bar for the person ("Novo aparelho com acesso: …").
    signal aviso(string texto)
    CelularDaIaLocal { id: ponte }
    readonly property CelularDaIaLocal estado: ponte
    width: parent ? parent.width : 0
    implicitHeight: coluna.implicitHeight + 32
    radius: 16
    color: Tema.superficie
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.6)

    component Texto: Text {
        property real tamanho: 12.5
        property bool fraco: false
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        lineHeight: 1.2
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Connections {
        target: ponte
        function onAviso(texto) { cartao.aviso(texto) }
        function onAbrirQr() { dialogoDoQr.popup().open() }
        function onFecharQr() { const d = dialogoDoQr.popup(); if (d.opened) d.close() }
        function onPerguntarRevogacao(id, texto) {
            const d = dialogoDeRevogar.popup()
            d.aparelho = id
            d.texto = texto
            d.open()
        }
    }

    Column {
        id: coluna
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(36, chave.implicitHeight)
            Icone {
                id: icone
                anchors.verticalCenter: parent.verticalCenter
                nome: "celular"
                cor: ponte.noAr ? "#43A047" : Tema.sobreSuperficieVariante
                lado: Tema.tamanho(20)
            }
            Text {
                anchors { left: icone.right; leftMargin: 10; right: giro.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: Idioma.t("Usar no celular")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(16)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IndicadorDeEspera {
                id: giro
                anchors { right: chave.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                width: 18
                height: 18
                running: ponte.ocupado
                visible: running
                Accessible.ignored: true
            }
            Interruptor {
                id: chave
                objectName: "ponte-usar-no-celular"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                checked: ponte.usarNoCelular
                enabled: !ponte.ocupado
                Accessible.name: Idioma.t("Usar no celular")
                onToggled: {
                    ponte.alternar(checked)
                    checked = Qt.binding(() => ponte.usarNoCelular)
                }
            }
        }
        Texto {
            topPadding: -2
            text: Idioma.t("Seu celular conversa com a IA deste PC: em casa pelo Wi-Fi e, fora de casa, pela sua conta Vexora. Tudo cifrado ponta a ponta; o nosso servidor só repassa, não lê e não guarda a conversa. Só aparelhos que você parear têm acesso.")
            fraco: true
        }
        Repeater {
            model: ponte.linhas
            Texto {
                required property string modelData
                objectName: "ponte-linha-" + modelData
                text: modelData
            }
        }

        Column {
            visible: ponte.usarNoCelular
            width: parent.width
            spacing: 4
            Item { width: 1; height: 6 }
            Botao {
                objectName: "ponte-parear"
                highlighted: true
                enabled: ponte.noAr
                icone: "celular"
                text: Idioma.t("Parear celular")
                Accessible.name: Idioma.t("Parear celular")
                onClicked: ponte.parear()
            }
            Item { width: 1; height: 10 }
            Text {
                text: Idioma.t("Aparelhos com acesso")
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Texto {
                objectName: "ponte-sem-aparelhos"
                visible: ponte.aparelhos.length === 0
                text: Idioma.t("Nenhum ainda. Toque em \"Parear celular\" e leia o QR com o Vexora no celular.")
                fraco: true
            }
            Repeater {
                model: ponte.aparelhos
                Item {
                    id: linha
                    required property var modelData
                    objectName: "ponte-aparelho-" + modelData.id
                    width: parent ? parent.width : 0
                    height: Math.max(44, nomes.implicitHeight + 8)
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.nome
                    Accessible.description: modelData.detalhe
                    Icone {
                        id: iconeDoAparelho
                        anchors.verticalCenter: parent.verticalCenter
                        nome: "celular"
                        cor: Tema.primaria
                        lado: Tema.tamanho(16)
                    }
                    Column {
                        id: nomes
                        anchors { left: iconeDoAparelho.right; leftMargin: 12; right: revogar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Texto { text: linha.modelData.nome; tamanho: 14 }
                        Texto { objectName: "ponte-visto-" + linha.modelData.id; text: linha.modelData.detalhe; fraco: true; tamanho: 12 }
                    }
                    Botao {
                        id: revogar
                        objectName: "ponte-revogar-" + linha.modelData.id
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        flat: true
                        text: Idioma.t("Revogar")
                        Accessible.name: Idioma.t("Revogar") + " " + linha.modelData.nome
                        onClicked: ponte.pedirRevogacao(linha.modelData.id)
                    }
                }
            }

            // Only with teams: which of them may run their queue here.
            Column {
                visible: ponte.equipes.length > 0
                width: parent.width
                spacing: 2
                Item {
                    width: parent.width
                    height: 24
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Tema.contornoVariante }
                }
                Text {
                    text: Idioma.t("Equipes")
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Texto {
                    fraco: true
                    // Team requests reach this computer through the relay in clear: the
                    // card says so beside the phones' end-to-end promise.
                    text: Idioma.t("Quando você é o host de uma conversa da equipe e escolhe \"PC do host\", a fila dos membros roda neste PC — só para as equipes marcadas aqui. PC desligado: a fila pausa e oferece a nuvem.") + " " +
                          Idioma.t("Os pedidos da equipe passam pelo servidor do Vexora sem a cifra dos celulares.")
                }
                Repeater {
                    model: ponte.equipes
                    Item {
                        id: linhaDaEquipe
                        required property var modelData
                        width: parent ? parent.width : 0
                        height: 40
                        Texto {
                            anchors { left: parent.left; right: chaveDaEquipe.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            width: undefined
                            text: linhaDaEquipe.modelData.nome
                            tamanho: 14
                            Accessible.ignored: true
                        }
                        Interruptor {
                            id: chaveDaEquipe
                            objectName: "ponte-equipe-" + linhaDaEquipe.modelData.id
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            checked: linhaDaEquipe.modelData.consentida
                            Accessible.name: linhaDaEquipe.modelData.nome
                            onToggled: ponte.definirEquipe(linhaDaEquipe.modelData.id, checked)
                        }
                    }
                }
            }
        }
    }

    SobDemanda {
        id: dialogoDoQr
        sourceComponent: Component {
            DialogoVexora {
                id: qr
                objectName: "ponte-dialogo-qr"
                parent: Overlay.overlay
                anchors.centerIn: parent
                title: Idioma.t("Parear celular")
                focoInicial: fecharQr
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                onClosed: ponte.qrFechado()
                contentItem: Flickable { // qmllint disable deferred-property-id
                    implicitWidth: 340
                    implicitHeight: Math.min(conteudo.implicitHeight, Math.max(200, cartao.Window.height - 220))
                    contentHeight: conteudo.implicitHeight
                    clip: true
                    Column {
                        id: conteudo
                        width: 340
                        spacing: 12
                        Texto {
                            horizontalAlignment: Text.AlignHCenter
                            tamanho: 13
                            text: Idioma.t("No celular, abra o Vexora › Ajustes › IA do meu PC › Parear com o PC e aponte a câmera para o desenho.")
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 284
                            height: 284
                            radius: 16
                            // White in every theme: cameras read dark on light.
                            color: "white"
                            DesenhoDoQr {
                                objectName: "ponte-qr"
                                x: 12
                                y: 12
                                width: 260
                                height: 260
                                visible: ponte.tempoDoQr !== ""
                                texto: ponte.textoDoQr
                                Accessible.role: Accessible.Graphic
                                Accessible.name: Idioma.t("QR para parear o celular")
                            }
                            Label {
                                anchors.centerIn: parent
                                visible: ponte.tempoDoQr === ""
                                text: Idioma.t("Este QR venceu.")
                                color: "black"
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(14)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Texto {
                            objectName: "ponte-tempo-do-qr"
                            horizontalAlignment: Text.AlignHCenter
                            text: ponte.tempoDoQr !== "" ? Idioma.t("Vale por {tempo} e uma vez só.").replace("{tempo}", ponte.tempoDoQr)
                                                        : Idioma.t("Feche e gere outro.")
                        }
                    }
                }
                footer: Row {
                    padding: 16
                    layoutDirection: Qt.RightToLeft
                    Botao { id: fecharQr; objectName: "ponte-fechar-qr"; highlighted: true; text: Idioma.t("Fechar"); onClicked: qr.close() }
                }
            }
        }
    }

    SobDemanda {
        id: dialogoDeRevogar
        sourceComponent: Component {
            DialogoVexora {
                id: revogacao
                objectName: "ponte-dialogo-revogar"
                property string aparelho: ""
                property string texto: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(460, cartao.Window.width - 40)
                title: Idioma.t("Revogar acesso?")
                focoInicial: cancelarRevogacao
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                contentItem: Texto { text: revogacao.texto; tamanho: 13 }
                footer: Row {
                    padding: 16
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    Botao {
                        objectName: "ponte-revogar-confirmar"
                        highlighted: true
                        perigo: true
                        text: Idioma.t("Revogar")
                        onClicked: {
                            const id = revogacao.aparelho
                            revogacao.close()
                            ponte.revogar(id)
                        }
                    }
                    Botao { id: cancelarRevogacao; objectName: "ponte-revogar-cancelar"; text: Idioma.t("Cancelar"); onClicked: revogacao.close() }
                }
            }
        }
    }
}
