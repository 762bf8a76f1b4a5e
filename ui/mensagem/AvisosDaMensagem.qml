import QtQuick
import Vexora.Comum
import QtQuick.Controls
import QtQuick.Dialogs
import Vexora.Mensagem

// The screen's copy bar, transient bar and link dialog for the message
// views it holds. A page places one over its content.
Item {
    id: raiz
    objectName: "avisosDaMensagem"
    anchors.fill: parent
    z: 100

    Connections {
        target: ServicosDaMensagem
        function onAvisoDeCopia(texto) {
            barra.visible = false
            copia.texto = texto
            copia.visible = true
            tempoDaCopia.restart()
        }
        function onAviso(texto) {
            copia.visible = false
            barra.texto = texto
            barra.visible = true
            tempoDaBarra.restart()
        }
        function onDialogoDoLink(endereco, titulo) {
            dialogo.endereco = endereco
            dialogo.titulo = titulo
            dialogo.open()
        }
        function onPedidoDeImagem(fontes, indice, mime, sensiveis, reveladas) {
            const l = lightboxSob.popup()
            l.fontes = fontes
            l.inicio = indice
            l.mime = mime
            l.sensiveis = sensiveis
            l.reveladas = reveladas
            l.open()
        }
        function onPedidoDeDocumento(parte) {
            documento.parte = parte
            documento.active = true
        }
        function onPedidoDeOndeSalvar(sugestao) {
            const d = salvarSob.popup()
            d.currentFolder = ServicosDaMensagem.pastaDeDownloads()
            d.selectedFile = d.currentFolder + "/" + encodeURIComponent(sugestao)
            d.open()
        }
    }

    // An attached document's page, over the whole window.
    Loader {
        id: documento
        property var parte: ({})
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            VisualizadorDocPage {
                parte: documento.parte
                onFechar: documento.active = false
                Component.onCompleted: focarInicio()
            }
        }
    }
    SobDemanda { id: lightboxSob; sourceComponent: Component { LightboxDeImagens {} } }

    // The save dialog of every copy a message view saves: the suggested
    // name, no type filter.
    SobDemanda {
        id: salvarSob
        sourceComponent: Component {
            FileDialog {
                objectName: "dialogoDeSalvar"
                fileMode: FileDialog.SaveFile
                onAccepted: ServicosDaMensagem.responderOndeSalvar(selectedFile)
                onRejected: ServicosDaMensagem.responderOndeSalvar("")
            }
        }
    }

    Rectangle {
        id: copia
        objectName: "avisoDeCopia"
        property string texto
        visible: false
        width: ServicosDaMensagem.larguraDoAvisoDeCopia(texto, raiz.width)
        height: 40
        radius: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        color: Tema.sobreSuperficie
        Row {
            anchors.centerIn: parent
            spacing: 8
            Text { text: "✓"; color: Tema.superficie; font.pixelSize: 14 }
            Text { text: copia.texto; color: Tema.superficie; font.pixelSize: 13; elide: Text.ElideRight; width: Math.min(implicitWidth, copia.width - 50) }
        }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: texto
        DragHandler { target: null; xAxis.enabled: true; yAxis.enabled: false; onActiveChanged: if (!active) copia.visible = false }
        Timer { id: tempoDaCopia; interval: 900; onTriggered: copia.visible = false }
    }

    Rectangle {
        id: barra
        objectName: "barraDeAviso"
        property string texto
        visible: false
        width: Math.min(raiz.width - 24, textoDaBarra.implicitWidth + 32)
        height: 44
        radius: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        color: Tema.sobreSuperficie
        Text { id: textoDaBarra; anchors.centerIn: parent; width: parent.width - 32; text: barra.texto; color: Tema.superficie; font.pixelSize: 13; elide: Text.ElideRight }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: texto
        Timer { id: tempoDaBarra; interval: 4000; onTriggered: barra.visible = false }
    }

    DialogoVexora {
        id: dialogo
        objectName: "link-acoes"
        property string endereco
        property string titulo
        readonly property string host: ServicosDaMensagem.hostDoLink(endereco)
        dim: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        focoInicial: abrir
        anchors.centerIn: parent
        width: Math.max(260, Math.min(440, raiz.width - 40)) + 48
        title: titulo.trim().length > 0 && titulo.trim() !== endereco ? titulo.trim() : host
        Column {
            width: parent ? parent.width : 300
            spacing: 8
            Text { text: dialogo.host; font.pixelSize: 13; font.bold: true; color: Tema.sobreSuperficie }
            Rectangle {
                objectName: "link-acoes-url"
                width: parent.width
                height: url.implicitHeight + 16
                radius: 8
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.06)
                border.color: Tema.contornoVariante
                TextEdit {
                    id: url
                    x: 8; y: 8
                    width: parent.width - 16
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    text: dialogo.endereco
                    font.family: Tema.mono
                    font.pixelSize: 12
                    color: Tema.sobreSuperficie
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Text { text: ServicosDaMensagem.t("Confira o endereço antes de abrir."); font.pixelSize: 12; color: Tema.sobreSuperficieVariante }
        }
        footer: DialogButtonBox {
            // The dialog's rounded frame shows through.
            background: Item {}
            Button {
                text: ServicosDaMensagem.t("Fechar")
                flat: true
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: dialogo.close()
            }
            Button {
                objectName: "link-acoes-copiar"
                text: "❐ " + ServicosDaMensagem.t("Copiar link")
                Accessible.name: ServicosDaMensagem.t("Copiar link")
                Accessible.onPressAction: clicked()
                onClicked: { dialogo.close(); ServicosDaMensagem.escolherNoDialogoDoLink(dialogo.endereco, "copiar") }
            }
            Button {
                id: abrir
                objectName: "link-acoes-abrir"
                text: "↗ " + ServicosDaMensagem.t("Abrir no navegador")
                highlighted: true
                focus: true
                Accessible.name: ServicosDaMensagem.t("Abrir no navegador")
                Accessible.onPressAction: clicked()
                onClicked: { dialogo.close(); ServicosDaMensagem.escolherNoDialogoDoLink(dialogo.endereco, "abrir") }
            }
        }
    }
}
