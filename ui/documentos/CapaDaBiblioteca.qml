import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem
import Vexora.Documentos

// An item's cover: a generated video's, a box of the kind's colour and icon
// for any file that is not a picture on this computer, else the picture
// cropped to fill, blurred for a sensitive item.
Item {
    id: capa
    property var item: ({})
    property bool compacto: false
    readonly property color destaque: CoresDaBiblioteca.cor(item.cor || "")
    readonly property bool pequena: compacto || height < 90
    clip: true
    CapaDoVideoDaBiblioteca {
        anchors.fill: parent
        visible: capa.item.video === true
        item: capa.item
        compacto: capa.compacto
    }
    Rectangle {
        anchors.fill: parent
        visible: capa.item.video !== true && capa.item.imagem !== true
        color: Qt.rgba(capa.destaque.r, capa.destaque.g, capa.destaque.b, 0.10)
        Icone {
            visible: capa.pequena
            anchors.centerIn: parent
            nome: capa.item.icone || ""
            cor: capa.destaque
            lado: 22
        }
        Column {
            visible: !capa.pequena
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
            spacing: 2
            Icone {
                anchors.horizontalCenter: parent.horizontalCenter
                nome: capa.item.icone || ""
                cor: capa.destaque
                lado: 32
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: capa.item.extensao || ""
                color: capa.destaque
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: capa.item.nome || ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
    }
    QuadroDeImagem {
        id: quadro
        anchors.fill: parent
        visible: capa.item.imagem === true && capa.item.sensivel !== true
        cobrir: true
        lado: capa.compacto ? 128 : 480
        fonte: capa.item.imagem === true ? (capa.item.caminho || "") : ""
    }
    Icone {
        anchors.centerIn: parent
        visible: capa.item.imagem === true && quadro.estado === "falhou"
        nome: "imagem"
        cor: Tema.sobreSuperficieVariante
        lado: 24
    }
    Item {
        objectName: "capa-sensivel-" + (capa.item.id || "")
        anchors.fill: parent
        visible: capa.item.imagem === true && capa.item.sensivel === true
        Desfoque {
            anchors.fill: parent
            fonte: quadro
            raio: capa.compacto ? 20 : 36
            amostras: capa.compacto ? 41 : 73
            desvio: capa.compacto ? 10 : 18
        }
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.28) }
        Icone {
            anchors.centerIn: parent
            nome: "olhoFechado"
            cor: Qt.rgba(1, 1, 1, 0.9)
            lado: capa.compacto ? 16 : 24
        }
    }
}
