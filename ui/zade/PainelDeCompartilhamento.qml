import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The conversation's read-only link: shown as plain text, copied, or taken
// down. A dialog on wide windows, a bottom sheet on narrow ones.
DialogoVexora {
    id: painel
    objectName: "painelDeCompartilhamento"
    property ZadePageState estado
    property string link: ""
    property bool exigeConta: false
    // The overlay spans the window.
    readonly property real larguraDaJanela: parent ? parent.width : 1000
    readonly property bool largo: larguraDaJanela >= 900
    parent: Overlay.overlay
    title: Idioma.t("Conversa compartilhada")
    closePolicy: Popup.CloseOnEscape
    width: largo ? Math.min(520, larguraDaJanela - 32) : larguraDaJanela
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (largo ? (parent.height - height) / 2 : parent.height - height) : 0
    focoInicial: copiar
    margemDaJanela: largo ? 16 : 0

    Column {
        width: painel.availableWidth
        spacing: 12
        AreaDeRolagem {
            width: parent.width
            height: Math.min(90, textoDoLink.implicitHeight + 20)
            clip: true
            background: Rectangle { radius: 10; color: Tema.superficieAlta }
            AreaDeTexto {
                id: textoDoLink
                objectName: "link-compartilhado"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                text: painel.link
                color: Tema.sobreSuperficie
                font.family: Tema.mono
                font.pixelSize: Tema.tamanho(12.5)
                background: null
                Accessible.name: Idioma.t("Link")
            }
        }
        Label {
            objectName: "quem-pode-ler"
            width: parent.width
            wrapMode: Text.Wrap
            text: (painel.exigeConta ? Idioma.t("Quem abrir precisa ter conta no Vexora.")
                                     : Idioma.t("Qualquer pessoa com o link consegue ler."))
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("O link mostra a conversa como ela está agora. Compartilhe de novo depois de conversar mais, para atualizar o que aparece lá.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Flow {
            width: parent.width
            spacing: 12
            Botao {
                objectName: "parar-de-compartilhar"
                width: painel.largo ? implicitWidth : parent.width
                icone: "elo"
                text: Idioma.t("Parar de compartilhar")
                Accessible.name: Idioma.t("Parar de compartilhar")
                onClicked: painel.estado.pararDeCompartilhar()
            }
            Botao {
                id: copiar
                objectName: "copiar-link"
                width: painel.largo ? implicitWidth : parent.width
                highlighted: true
                icone: "copiar"
                text: Idioma.t("Copiar link")
                Accessible.name: Idioma.t("Copiar link")
                onClicked: painel.estado.copiarLink(painel.link)
            }
        }
    }
}
