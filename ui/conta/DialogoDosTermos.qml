import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// Asked before a social login creates an account: "Criar conta" only with
// the terms accepted. A click outside or Escape answers as "Cancelar".
DialogoVexora {
    id: dialogo
    objectName: "conta-termos-dialogo"
    // The sign-in screen's state; a blank one until it is given.
    property ContaPageState estado: ContaPageState {}
    property bool _respondido: true
    title: Idioma.t("Criar sua conta do Vexora")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focoInicial: caixa

    function abrir() {
        _respondido = false
        caixa.checked = false
        open()
    }
    function responder(criar: bool) {
        if (_respondido) return
        _respondido = true
        estado.responderTermos(criar)
        close()
    }
    onClosed: responder(false)

    component Link: Text {
        id: link
        property string caminho: ""
        color: Tema.primaria
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        font.underline: true
        height: caixa.height
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: abrir()
        function abrir() { dialogo.estado.abrirLink(dialogo.estado.enderecoLegal(link.caminho)) }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: link.abrir() }
    }
    component Trecho: Label {
        height: caixa.height
        verticalAlignment: Text.AlignVCenter
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.ignored: true
        MouseArea { anchors.fill: parent; onClicked: caixa.toggle() }
    }

    Column {
        width: parent.width
        spacing: 14
        Label {
            objectName: "conta-termos-texto"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialogo.estado.termosTexto
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Flow {
            width: parent.width
            spacing: 4
            CaixaDeMarcar {
                id: caixa
                objectName: "conta-termos-caixa"
                Accessible.name: Idioma.t("Li e aceito os") + " " + Idioma.t("Termos de Uso") + " " + Idioma.t("e a") + " " + Idioma.t("Política de Privacidade")
                Accessible.onPressAction: toggle()
            }
            Trecho { text: Idioma.t("Li e aceito os") }
            Link { objectName: "conta-termos-link-termos"; text: Idioma.t("Termos de Uso"); caminho: "/termos/" }
            Trecho { text: Idioma.t("e a") }
            Link { objectName: "conta-termos-link-privacidade"; text: Idioma.t("Política de Privacidade"); caminho: "/privacidade/" }
            Trecho { text: "." }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Botao { objectName: "conta-termos-cancelar"; text: Idioma.t("Cancelar"); onClicked: dialogo.responder(false) }
            Botao {
                objectName: "conta-termos-criar"
                highlighted: true
                enabled: caixa.checked
                text: Idioma.t("Criar conta")
                onClicked: dialogo.responder(true)
            }
        }
    }
}
