import QtQuick

// The person's picture: the account's own when there is one, otherwise the
// first letter of the name on a light-blue disc, and without a name the
// generic person icon.
Rectangle {
    id: avatar
    property string nome: ""
    // A data address of the account's picture; empty: the letter.
    property string foto: ""
    property real tamanho: 40
    width: tamanho
    height: tamanho
    radius: tamanho / 2
    color: "#BFDBFE"
    clip: true
    Accessible.ignored: true
    Text {
        anchors.centerIn: parent
        visible: imagem.status !== Image.Ready && avatar.nome.length > 0
        text: avatar.nome.charAt(0).toUpperCase()
        color: "#1E3A8A"
        font.family: Tema.familia
        font.pixelSize: avatar.tamanho * 0.42
        font.weight: Font.Bold
        Accessible.ignored: true
    }
    Icone {
        anchors.centerIn: parent
        visible: imagem.status !== Image.Ready && avatar.nome.length === 0
        nome: "pessoa"
        cor: "#1E3A8A"
        lado: Math.round(avatar.tamanho * 0.6)
    }
    Image {
        id: imagem
        anchors.fill: parent
        source: avatar.foto
        visible: status === Image.Ready
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: avatar.tamanho * 2
        sourceSize.height: avatar.tamanho * 2
        asynchronous: true
    }
}
