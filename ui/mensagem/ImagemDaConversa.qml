import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// Where an answer's image stands. Pictures load with the conversation's
// image viewer; until it comes, the address shows as a link to open.
Rectangle {
    id: imagem
    property string endereco
    property string alt
    property string conversaId
    objectName: "imagemDaConversa"
    width: Math.min(parent ? parent.width : 320, 320)
    height: 40
    radius: 10
    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.06)
    border.color: Tema.contornoVariante
    Text {
        anchors.fill: parent
        anchors.margins: 10
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideMiddle
        text: "▣ " + (imagem.alt.length > 0 ? imagem.alt : imagem.endereco)
        color: Tema.primaria
        font.pixelSize: 13
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: ServicosDaMensagem.abrirLink(imagem.endereco, imagem.conversaId, imagem.alt)
    }
    Accessible.role: Accessible.Link
    Accessible.name: ServicosDaMensagem.t("Imagem") + ": " + (imagem.alt.length > 0 ? imagem.alt : imagem.endereco)
    Accessible.onPressAction: ServicosDaMensagem.abrirLink(imagem.endereco, imagem.conversaId, imagem.alt)
}
