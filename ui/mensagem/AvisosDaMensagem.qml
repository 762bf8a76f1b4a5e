import QtQuick
import Vexora.Comum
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
            const d = dialogoSob.popup()
            d.endereco = endereco
            d.titulo = titulo
            d.open()
        }
        function onPedidoDeImagem(fontes, indice, mime, sensiveis, reveladas, daResposta, pastaPermitida) {
            const l = lightboxSob.popup()
            l.daResposta = daResposta
            l.pastaPermitida = pastaPermitida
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

    // Each of the screens below is built from its file the first time it is
    // asked for, so that none of them is compiled with the page.

    // An attached document's page, over the whole window.
    Loader {
        id: documento
        property var parte: ({})
        anchors.fill: parent
        active: false
        source: "VisualizadorDocPage.qml"
        onLoaded: {
            item.parte = Qt.binding(() => documento.parte)
            item.fechar.connect(() => documento.active = false)
            item.focarInicio()
        }
    }
    SobDemanda { id: lightboxSob; source: "LightboxDeImagens.qml" }
    SobDemanda { id: dialogoSob; anchors.fill: parent; source: "DialogoDoLink.qml" }

    // The save dialog of every copy a message view saves.
    SobDemanda { id: salvarSob; source: "DialogoDeSalvar.qml" }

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
            Icone { anchors.verticalCenter: parent.verticalCenter; nome: "certo"; cor: Tema.superficie; lado: 14 }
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
}
