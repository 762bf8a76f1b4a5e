import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A generated video's cover: a tinted box with a play mark (the covers the
// service keeps are not fetched in this version), veiled for a sensitive
// item, with the duration on large covers.
Item {
    id: capa
    property var item: ({})
    property bool compacto: false
    objectName: "capa-video-" + (item.id || "")
    clip: true
    Rectangle {
        id: caixa
        anchors.fill: parent
        color: Qt.rgba(0.85, 0.28, 0.37, 0.22)
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, capa.item.sensivel === true ? 0.30 : 0.12)
    }
    Label {
        anchors.centerIn: parent
        text: capa.item.sensivel === true ? "\u2298" : "\u25B6"
        color: "white"
        font.pixelSize: capa.compacto ? 18 : 30
        Accessible.ignored: true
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
