import QtQuick
import Vexora.Comum

// An error box (private to the home): a faint error fill with a bar on its
// left edge, the icon, the message and "Tentar novamente".
Rectangle {
    id: caixa
    property string mensagem: ""
    property bool podeTentar: true
    signal tentar()
    implicitHeight: Math.max(56, linha.implicitHeight + 20)
    radius: 8
    color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.08)
    Rectangle { width: 4; height: parent.height; radius: 2; color: Tema.erro }
    Row {
        id: linha
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 8 }
        spacing: 10
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: "aviso"
            cor: Tema.erro
            lado: Math.round(Tema.tamanho(16))
        }
        Text {
            objectName: "admin-erro-mensagem"
            anchors.verticalCenter: parent.verticalCenter
            width: linha.width - 40 - botao.width
            text: caixa.mensagem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Botao {
            id: botao
            objectName: "admin-erro-tentar"
            visible: caixa.podeTentar
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: Idioma.t("Tentar novamente")
            onClicked: caixa.tentar()
        }
    }
}
