import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Novidades

// An item's picture at 16:9, or the fallback panel when it has none or it
// does not load.
Item {
    id: raiz
    property var item: ({})
    property real raio: 14
    property var rotulos: NovidadesDoVexora.rotulos
    readonly property bool _semImagem: !item.imagem || String(item.imagem) === "" || foto.status === Image.Error
    implicitHeight: width * 9 / 16
    Accessible.role: Accessible.Graphic
    Accessible.name: item.titulo || ""

    Rectangle {
        id: moldura
        anchors.fill: parent
        radius: raiz.raio
        color: Tema.superficieAlta
        clip: true
        Image {
            id: foto
            objectName: "fotoDaNovidade"
            anchors.fill: parent
            source: raiz.item.imagem || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // Decoded no larger than the frame ever draws it.
            sourceSize.width: 1040
            visible: !raiz._semImagem && status === Image.Ready
            Accessible.ignored: true
        }
        Column {
            objectName: "semImagemDaNovidade"
            visible: raiz._semImagem
            anchors.centerIn: parent
            spacing: 6
            Icone {
                anchors.horizontalCenter: parent.horizontalCenter
                nome: "brilho"
                cor: Tema.primaria
                lado: 36
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: raiz.rotulos.semImagem || ""
                color: TemaNovidades.textoSuave
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.ignored: true
            }
        }
    }
}
