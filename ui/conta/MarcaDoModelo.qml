import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// A model's family mark: its colour and icon or letters.
Rectangle {
    id: marca
    property string modelo: ""
    property real tamanho: 30
    readonly property var m: RegrasDoUso.marca(modelo)
    width: tamanho
    height: tamanho
    radius: tamanho * 0.28
    color: Qt.rgba(m.cor.r, m.cor.g, m.cor.b, 0.16)
    Icone {
        visible: marca.m.brilho === true
        anchors.centerIn: parent
        nome: "brilho"
        cor: marca.m.cor
        lado: Math.round(marca.tamanho / 2)
    }
    Label {
        visible: marca.m.brilho !== true
        anchors.centerIn: parent
        text: marca.m.letras
        color: marca.m.cor
        font.family: Tema.familia
        font.pixelSize: marca.m.brilho ? marca.tamanho / 2 : marca.tamanho * 0.34
        font.weight: Font.Bold
        Accessible.ignored: true
    }
}
