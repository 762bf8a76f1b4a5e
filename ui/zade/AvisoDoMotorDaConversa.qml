import QtQuick
import QtQuick.Controls
import Vexora.Comum

// What the engine wrote about this conversation (the local engine stopped,
// the conversation moved to another engine), until the person closes it.
Item {
    id: aviso
    property string conversaId: ""
    property string texto: ""
    signal fechar()
    objectName: "aviso-do-motor-" + conversaId
    visible: texto !== ""
    implicitHeight: visible ? faixa.height + 8 : 0

    Rectangle {
        id: faixa
        width: Math.min(aviso.width, 760)
        height: linha.implicitHeight + 16
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        radius: 12
        color: Tema.superficieAlta
        border.color: Tema.contornoVariante
        Row {
            id: linha
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Icone { nome: "computador"; cor: Tema.primaria; lado: 18; anchors.verticalCenter: parent.verticalCenter }
            Label {
                objectName: "aviso-do-motor-texto"
                width: parent.width - 70
                anchors.verticalCenter: parent.verticalCenter
                text: aviso.texto
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
            }
            BotaoDeFerramenta {
                objectName: "aviso-do-motor-fechar"
                icone: "fechar"
                dica: Idioma.t("Fechar")
                Accessible.name: Idioma.t("Fechar")
                anchors.verticalCenter: parent.verticalCenter
                onClicked: aviso.fechar()
            }
        }
    }
}
