import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// "Passar provedor para outro aparelho": send one of this computer's
// providers, key included, under a code that changes every 30 s or inside a
// QR that never touches the service; or receive one by its code. The QR
// exists only while the send view is open. The host gives the title bar.
Rectangle {
    id: pagina
    objectName: "PareamentoPage"
    color: Tema.fundo
    // 0: "Enviar", 1: "Receber"; switching ends the other view.
    property int modo: 0

    component Texto: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // A notice box of the page: a glyph and a text on a tint of its colour.
    component Aviso: Rectangle {
        id: aviso
        property string icone: "info"
        property string texto: ""
        property color cor: Tema.sobreSuperficieVariante
        width: parent ? parent.width : 0
        height: linhaDoAviso.implicitHeight + 20
        radius: 10
        color: Qt.rgba(cor.r, cor.g, cor.b, 0.12)
        Accessible.role: Accessible.StaticText
        Accessible.name: texto
        Row {
            id: linhaDoAviso
            x: 10; y: 10
            width: parent.width - 20
            spacing: 8
            Icone { nome: aviso.icone; cor: aviso.cor; lado: 16 }
            Label {
                width: parent.width - 30
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: aviso.texto
                color: aviso.cor === Tema.sobreSuperficieVariante ? Tema.sobreSuperficie : aviso.cor
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.ignored: true
            }
        }
    }
    component Alternador: Row {
        id: alternador
        property var opcoes: []
        property int escolhida: 0
        property string prefixo: ""
        signal escolher(int i)
        spacing: 6
        Repeater {
            model: alternador.opcoes
            Botao {
                required property var modelData
                required property int index
                objectName: alternador.prefixo + index
                text: modelData
                highlighted: index === alternador.escolhida
                Accessible.role: Accessible.PageTab
                Accessible.selected: index === alternador.escolhida
                onClicked: alternador.escolher(index)
            }
        }
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            larguraMaxima: 620
            width: rolagem.width
            y: 24
            Column {
                width: parent.width - 48
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                Alternador {
                    prefixo: "pareamento-modo-"
                    opcoes: ["\u2191  " + Idioma.t("Enviar"), "\u2193  " + Idioma.t("Receber")]
                    escolhida: pagina.modo
                    onEscolher: (i) => pagina.modo = i
                }
                Loader {
                    width: parent.width
                    sourceComponent: pagina.modo === 0 ? enviar : receber
                }
            }
        }
    }

    Component {
        id: enviar
        Column {
            id: vista
            objectName: "pareamento-enviar"
            spacing: 14
            EnviarPareamentoState { id: env }
            Component.onCompleted: env.iniciar()
            IndicadorDeEspera { running: env.carregando; visible: running; anchors.horizontalCenter: parent.horizontalCenter; Accessible.name: Idioma.t("Carregando") }
            Aviso {
                objectName: "pareamento-sem-provedor"
                visible: !env.carregando && env.provedores.length === 0
                texto: Idioma.t("Não há provedor configurado neste aparelho para enviar.")
            }
            Column {
                width: parent.width
                spacing: 14
                visible: !env.carregando && env.provedores.length > 0
                Label { text: Idioma.t("Provedor a enviar"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
                ListaSuspensa {
                    objectName: "pareamento-provedor"
                    width: parent.width
                    model: env.provedores
                    textRole: "nome"
                    valueRole: "id"
                    Accessible.name: Idioma.t("Provedor a enviar")
                    currentIndex: {
                        const l = env.provedores
                        for (let i = 0; i < l.length; ++i) if (l[i].id === env.provedorId) return i
                        return 0
                    }
                    onActivated: (i) => env.escolherProvedor(env.provedores[i].id)
                }
                Aviso {
                    objectName: "pareamento-sem-chave"
                    visible: env.semChave
                    icone: "aviso"
                    cor: Tema.erro
                    texto: Idioma.t("Este provedor não tem chave salva neste aparelho. Vai passar só a configuração — no celular será preciso colar a chave.")
                }
                Alternador {
                    prefixo: "pareamento-aba-"
                    opcoes: [Idioma.t("Código"), Idioma.t("QR code")]
                    escolhida: env.aba
                    onEscolher: (i) => env.trocarAba(i)
                }
                // The code tab.
                Column {
                    width: parent.width
                    spacing: 12
                    visible: env.aba === 0
                    Aviso { objectName: "pareamento-erro-codigo"; visible: env.erroDoCodigo !== ""; icone: "aviso"; cor: Tema.erro; texto: env.erroDoCodigo }
                    Botao {
                        objectName: "pareamento-tentar"
                        visible: env.erroDoCodigo !== ""
                        enabled: !env.girandoCodigo
                        text: Idioma.t("Tentar de novo")
                        onClicked: env.tentarDeNovo()
                    }
                    IndicadorDeEspera { visible: env.erroDoCodigo === "" && env.codigo === ""; running: visible; anchors.horizontalCenter: parent.horizontalCenter; Accessible.name: Idioma.t("Carregando") }
                    Column {
                        width: parent.width
                        spacing: 10
                        visible: env.erroDoCodigo === "" && env.codigo !== ""
                        Texto { horizontalAlignment: Text.AlignHCenter; text: Idioma.t("Digite este código no outro aparelho") }
                        Label {
                            objectName: "pareamento-codigo"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: env.codigo
                            color: Tema.sobreSuperficie
                            font.family: "monospace"
                            font.pixelSize: Tema.tamanho(40)
                            font.bold: true
                            font.letterSpacing: 6
                            Accessible.role: Accessible.StaticText
                            Accessible.name: env.codigo.split("").join(" ") + ". " + Idioma.t("Troca em") + " " + env.restanteDoCodigo + " s"
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 8
                            Canvas {
                                id: anel
                                objectName: "pareamento-anel"
                                width: 20; height: 20
                                property real fracao: env.restanteDoCodigo / 30
                                onFracaoChanged: requestPaint()
                                Accessible.ignored: true
                                onPaint: {
                                    const c = getContext("2d")
                                    c.reset()
                                    c.lineWidth = 3
                                    c.strokeStyle = Tema.contornoVariante
                                    c.beginPath(); c.arc(10, 10, 8, 0, 2 * Math.PI); c.stroke()
                                    c.strokeStyle = Tema.primaria
                                    c.beginPath(); c.arc(10, 10, 8, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fracao); c.stroke()
                                }
                            }
                            Label {
                                objectName: "pareamento-troca"
                                text: Idioma.t("Troca em") + " " + env.restanteDoCodigo + "s"
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Aviso { icone: "cadeado"; texto: Idioma.t("A chave sobe cifrada com este código, e o código não sai daqui. O servidor guarda um bloco que ele mesmo não consegue abrir, e apaga assim que o outro aparelho recebe.") }
                    }
                }
                // The QR tab.
                Column {
                    width: parent.width
                    spacing: 12
                    visible: env.aba === 1
                    Aviso { objectName: "pareamento-erro-qr"; visible: env.erroDoQr !== ""; icone: "aviso"; cor: Tema.erro; texto: env.erroDoQr }
                    IndicadorDeEspera { visible: env.erroDoQr === "" && env.textoDoQr === ""; running: visible; anchors.horizontalCenter: parent.horizontalCenter; Accessible.name: Idioma.t("Carregando") }
                    Column {
                        width: parent.width
                        spacing: 10
                        visible: env.erroDoQr === "" && env.textoDoQr !== ""
                        Texto { horizontalAlignment: Text.AlignHCenter; text: Idioma.t("Aponte a câmera do outro aparelho para o desenho") }
                        QrDoPareamento {
                            id: qr
                            objectName: "pareamento-qr"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 340; height: 340
                            // Only while this tab shows: the QR carries the key.
                            texto: env.aba === 1 ? env.textoDoQr : ""
                            Accessible.role: Accessible.Graphic
                            Accessible.name: Idioma.t("QR code")
                            Label {
                                visible: !qr.coube && qr.texto !== ""
                                anchors.fill: parent
                                anchors.margins: 16
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: "black"
                                text: Idioma.t("Este provedor não cabe num QR (a instrução de sistema é longa demais). Use o código digitado.")
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Texto {
                            objectName: "pareamento-vale"
                            horizontalAlignment: Text.AlignHCenter
                            color: Tema.sobreSuperficieVariante
                            text: Idioma.t("Vale por mais") + " " + env.restanteDoQr + "s"
                        }
                        Aviso { icone: "bloqueio"; texto: Idioma.t("O QR não passa por servidor nenhum: a chave vai do desenho para a câmera. Ele vence sozinho — QR de chave que vale para sempre é senha colada no monitor.") }
                    }
                }
            }
        }
    }

    Component {
        id: receber
        Column {
            objectName: "pareamento-receber"
            spacing: 14
            ReceberPareamentoState {
                id: rec
                onPerguntar: (substituir.popup() as DialogoVexora).open()
            }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: Idioma.t("Código do outro aparelho"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
            CampoDeTexto {
                id: campo
                objectName: "pareamento-campo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 320)
                horizontalAlignment: Text.AlignHCenter
                placeholderText: "ABCD-EFGH"
                placeholderTextColor: Tema.sobreSuperficieVariante
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                color: Tema.sobreSuperficie
                font.family: "monospace"
                font.pixelSize: Tema.tamanho(22)
                Accessible.name: Idioma.t("Código do outro aparelho")
                background: Rectangle { radius: 10; color: Tema.superficieAlta }
                Component.onCompleted: forceActiveFocus()
                onTextEdited: {
                    const f = rec.formatarEntrada(text)
                    if (f !== text) { text = f; cursorPosition = text.length }
                    rec.editar(text)
                }
                onAccepted: if (!rec.recebendo) rec.receber()
                Connections {
                    target: rec
                    function onMudou() { if (rec.codigo === "" && campo.text !== "") campo.text = "" }
                }
            }
            Item {
                width: parent.width
                height: botaoReceber.height
                Botao {
                    id: botaoReceber
                    objectName: "pareamento-receber-botao"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !rec.recebendo
                    highlighted: true
                    enabled: rec.podeReceber
                    text: "\u2193  " + Idioma.t("Receber provedor")
                    Accessible.name: Idioma.t("Receber provedor")
                    onClicked: rec.receber()
                }
                IndicadorDeEspera { anchors.centerIn: parent; width: 28; height: 28; running: rec.recebendo; visible: running; Accessible.name: Idioma.t("Carregando") }
            }
            Aviso { objectName: "pareamento-erro"; visible: rec.erro !== ""; icone: "aviso"; cor: Tema.erro; texto: rec.erro }
            Aviso { objectName: "pareamento-sucesso"; visible: rec.sucesso !== ""; icone: "certo"; cor: "#2E7D32"; texto: rec.sucesso }
            Aviso { icone: "cadeado"; texto: Idioma.t("O código vale 30 segundos e serve uma vez só. Se der errado, gere outro no computador em vez de repetir o mesmo.") }
            SobDemanda {
                id: substituir
                sourceComponent: Component {
                    DialogoVexora {
                        id: dialogo
                        objectName: "pareamento-substituir"
                        property bool respondido: false
                        title: Idioma.t("Passar provedor para outro aparelho")
                        anchors.centerIn: Overlay.overlay
                        width: Math.min(440, pagina.width - 32)
                        closePolicy: Popup.CloseOnEscape
                        focoInicial: nao
                        onAboutToShow: respondido = false
                        onClosed: if (!respondido) { respondido = true; rec.responder(false) }
                        Column {
                            width: parent.width
                            spacing: 12
                            Texto { text: rec.pergunta }
                            Row {
                                anchors.right: parent.right
                                spacing: 8
                                Botao { id: nao; objectName: "pareamento-substituir-nao"; text: Idioma.t("Não"); onClicked: { dialogo.respondido = true; rec.responder(false); dialogo.close() } }
                                Botao { objectName: "pareamento-substituir-sim"; highlighted: true; text: Idioma.t("Substituir"); onClicked: { dialogo.respondido = true; rec.responder(true); dialogo.close() } }
                            }
                        }
                    }
                }
            }
        }
    }
}
