import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The signed-in person's round avatar: the first letter of the name, or a
// person icon, with an optional count of unread notices.
Item {
    id: avatar
    property int tamanho: 30
    property string inicial: ""
    property int naoLidas: 0
    // Automation finds the count by this key.
    property string chaveDaContagem: ""
    implicitWidth: tamanho
    implicitHeight: tamanho
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16)
        border.width: 1
        border.color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.4)
        Icone {
            visible: avatar.inicial === ""
            anchors.centerIn: parent
            nome: "pessoa"
            cor: Tema.primaria
            lado: Math.round(avatar.tamanho * 0.56)
        }
        Label {
            visible: avatar.inicial !== ""
            anchors.centerIn: parent
            text: avatar.inicial
            color: Tema.primaria
            font.family: Tema.familia
            font.pixelSize: Math.round(avatar.tamanho * 0.46)
            font.weight: Font.Bold
            Accessible.ignored: true
        }
    }
    Rectangle {
        objectName: avatar.chaveDaContagem
        visible: avatar.naoLidas > 0
        height: 15
        width: Math.max(15, contagem.implicitWidth + 8)
        radius: 7.5
        color: Tema.erro
        x: avatar.width - width + 5
        y: -4
        Label {
            id: contagem
            objectName: avatar.chaveDaContagem + "-texto"
            anchors.centerIn: parent
            text: avatar.naoLidas
            color: Tema.sobreErro
            font.pixelSize: 9
            font.weight: Font.Bold
            Accessible.ignored: true
        }
    }
}
