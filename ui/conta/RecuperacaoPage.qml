import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// The recovery e-mail: a second address proved with a 6-digit code. The
// host gives the title bar.
Rectangle {
    id: pagina
    objectName: "RecuperacaoPage"
    color: Tema.fundo
    RecuperacaoPageState {
        id: vm
        onPreencherEmail: (texto) => campoEmail.text = texto
        onLimparCodigo: campoCodigo.text = ""
    }
    Component.onCompleted: vm.carregar()
    function focar() { if (campoEmail.visible) campoEmail.forceActiveFocus(); else trocar.forceActiveFocus() }

    component Rotulo: Text {
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    IndicadorDeEspera { objectName: "recuperacao-carregando"; anchors.centerIn: parent; running: vm.carregando; visible: running; Accessible.name: Idioma.t("Carregando") }

    Flickable {
        id: rolagem
        visible: !vm.carregando
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            larguraMaxima: 620
            x: 24
            width: rolagem.width - 48
            y: 24
            Column {
                width: parent.width
                spacing: 14
                Rotulo {
                    width: parent.width
                    color: Tema.sobreSuperficieVariante
                    text: Idioma.t("Um segundo endereço, só para o dia em que você perder o acesso ao primeiro. É por ele que dá para voltar para a sua conta.")
                }
                // Confirmed: the card, "Trocar" and "Tirar".
                Rectangle {
                    objectName: "recuperacao-confirmado"
                    visible: vm.confirmado
                    width: parent.width
                    height: 68
                    radius: 12
                    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.10)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: vm.endereco + ", " + Idioma.t("confirmado")
                    Row {
                        x: 14; anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Icone { nome: "certo"; cor: Tema.primaria; lado: 22; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            Label { objectName: "recuperacao-endereco"; text: vm.endereco; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.Bold; Accessible.ignored: true }
                            Label { text: Idioma.t("confirmado"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                        }
                    }
                }
                Item {
                    visible: vm.confirmado
                    width: parent.width
                    height: trocar.implicitHeight
                    Botao { id: trocar; objectName: "recuperacao-trocar"; flat: true; text: Idioma.t("Trocar"); onClicked: { vm.trocar(); campoEmail.forceActiveFocus() } }
                    Botao {
                        id: tirar
                        objectName: "recuperacao-tirar"
                        anchors.right: parent.right
                        flat: true
                        perigo: true
                        enabled: !vm.removendo
                        text: Idioma.t("Tirar")
                        onClicked: perguntaDeTirar.open()
                    }
                }
                // Not confirmed: the form.
                Column {
                    visible: !vm.confirmado
                    width: parent.width
                    spacing: 10
                    Label { text: Idioma.t("E-mail de recuperação"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
                    CampoDeTexto {
                        id: campoEmail
                        objectName: "recuperacao-email"
                        width: parent.width
                        placeholderText: "voce@exemplo.com"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        Accessible.name: Idioma.t("E-mail de recuperação")
                        onAccepted: vm.mandarCodigo(text)
                    }
                    Botao {
                        objectName: "recuperacao-mandar"
                        highlighted: !vm.aguardandoCodigo
                        enabled: !vm.ocupado
                        text: vm.aguardandoCodigo ? Idioma.t("Mandar outro código") : Idioma.t("Mandar código")
                        onClicked: vm.mandarCodigo(campoEmail.text)
                    }
                    Label { visible: vm.aguardandoCodigo; text: Idioma.t("Código que chegou por e-mail"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
                    CampoDeTexto {
                        id: campoCodigo
                        objectName: "recuperacao-codigo"
                        visible: vm.aguardandoCodigo
                        width: parent.width
                        placeholderText: "000000"
                        inputMethodHints: Qt.ImhDigitsOnly
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        Accessible.name: Idioma.t("Código que chegou por e-mail")
                        onAccepted: vm.confirmar(text)
                    }
                    Botao {
                        objectName: "recuperacao-confirmar"
                        visible: vm.aguardandoCodigo
                        highlighted: true
                        enabled: !vm.ocupado
                        text: Idioma.t("Confirmar")
                        onClicked: vm.confirmar(campoCodigo.text)
                    }
                }
                Rotulo {
                    objectName: "recuperacao-mensagem"
                    visible: vm.mensagem !== ""
                    width: parent.width
                    text: vm.mensagem
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.AlertMessage
                }
            }
        }
    }

    DialogoVexora {
        id: perguntaDeTirar
        objectName: "recuperacao-pergunta"
        title: Idioma.t("Tirar o e-mail de recuperação?")
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, pagina.width - 32)
        focoInicial: ficar
        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: Idioma.t("Sem ele, perder a senha do e-mail principal significa perder a conta — e com ela o histórico das suas conversas.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Botao { id: ficar; objectName: "recuperacao-cancelar"; text: Idioma.t("Cancelar"); onClicked: perguntaDeTirar.close() }
                Botao {
                    objectName: "recuperacao-tirar-sim"
                    highlighted: true
                    perigo: true
                    text: Idioma.t("Tirar")
                    onClicked: { perguntaDeTirar.close(); vm.remover() }
                }
            }
        }
    }
}
