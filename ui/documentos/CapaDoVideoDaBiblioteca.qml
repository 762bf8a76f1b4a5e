import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos

// A generated video's cover: the picture the service keeps for it, over a
// tinted box that stands in while it comes or when there is none; blurred
// and veiled for a sensitive item, with the duration on large covers.
Item {
    id: capa
    property var item: ({})
    property bool compacto: false
    objectName: "capa-video-" + (item.id || "")
    clip: true
    CapaDoVideoState {
        id: estado
        videoId: capa.item.video === true ? (capa.item.videoId || "") : ""
    }
    Item {
        id: quadro
        anchors.fill: parent
        Rectangle {
            id: caixa
            anchors.fill: parent
            color: Qt.rgba(0.85, 0.28, 0.37, 0.22)
        }
        Image {
            objectName: "imagem-capa-video-" + (capa.item.id || "")
            anchors.fill: parent
            visible: status === Image.Ready
            source: estado.capa !== "" ? "file:" + estado.capa : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 640
        }
    }
    Desfoque {
        anchors.fill: quadro
        visible: capa.item.sensivel === true
        fonte: quadro
        desvio: capa.compacto ? 10 : 18
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, capa.item.sensivel === true ? 0.30 : 0.12)
    }
    Icone {
        anchors.centerIn: parent
        nome: capa.item.sensivel === true ? "olhoFechado" : "reproduzir"
        cor: "white"
        lado: capa.compacto ? 18 : 30
    }
    Rectangle {
        objectName: "duracao-video-" + (capa.item.id || "")
        visible: !capa.compacto && (capa.item.duracao || "") !== ""
        x: 6
        y: 6
        width: duracao.implicitWidth + 10
        height: duracao.implicitHeight + 4
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.55)
        Label {
            id: duracao
            anchors.centerIn: parent
            text: capa.item.duracao || ""
            color: "white"
            font.pixelSize: Tema.tamanho(10)
            font.weight: Font.Bold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
