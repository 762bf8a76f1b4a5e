import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The agent's invitations to take a subject to another chat: one card each,
// at the right. The person decides; tapping opens the new chat with the
// prompt in its composer, the close button dismisses the card.
Column {
    id: convites
    property var lista: []
    signal abrir(string id)
    signal dispensar(string id)
    objectName: "ConvitesDeZade"
    spacing: 8
    width: 300
    visible: lista.length > 0

    Repeater {
        model: convites.lista
        delegate: Rectangle {
            id: cartao
            required property var modelData
            objectName: "convite-" + modelData.id
            width: convites.width
            height: corpo.implicitHeight + 20
            radius: 14
            color: Tema.superficieAlta
            border.color: cartao.activeFocus ? Tema.primaria : Tema.contornoVariante
            border.width: cartao.activeFocus ? 2 : 1
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: Idioma.t("Abrir em outro chat") + ": " + modelData.titulo
            Accessible.description: modelData.motivo
            Accessible.onPressAction: convites.abrir(modelData.id)
            Keys.onReturnPressed: convites.abrir(modelData.id)
            Keys.onEnterPressed: convites.abrir(modelData.id)
            Keys.onSpacePressed: convites.abrir(modelData.id)
            Keys.onDeletePressed: convites.dispensar(modelData.id)

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: toque.containsMouse ? Tema.pairar : "transparent"
            }
            MouseArea {
                id: toque
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: convites.abrir(cartao.modelData.id)
            }

            Column {
                id: corpo
                x: 12
                y: 10
                width: parent.width - 24
                spacing: 4
                Item {
                    width: parent.width
                    height: Math.max(cabeca.implicitHeight, fechar.implicitHeight)
                    Row {
                        id: cabeca
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Icone { nome: "abrirFora"; cor: Tema.primaria; lado: 14; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            text: Idioma.t("Abrir em outro chat")
                            color: Tema.primaria
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11)
                            font.bold: true
                            Accessible.ignored: true
                        }
                    }
                    BotaoDeFerramenta {
                        id: fechar
                        objectName: "convite-fechar-" + cartao.modelData.id
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        icone: "fechar"
                        corDoIcone: Tema.sobreSuperficieVariante
                        dica: Idioma.t("Dispensar")
                        Accessible.name: Idioma.t("Dispensar") + ": " + cartao.modelData.titulo
                        onClicked: convites.dispensar(cartao.modelData.id)
                    }
                }
                Label {
                    objectName: "convite-titulo"
                    width: parent.width
                    text: cartao.modelData.titulo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Label {
                    objectName: "convite-motivo"
                    visible: cartao.modelData.motivo !== ""
                    width: parent.width
                    text: cartao.modelData.motivo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.ignored: true
                }
                Row {
                    visible: cartao.modelData.projeto !== ""
                    width: parent.width
                    spacing: 6
                    Icone { nome: "pasta"; lado: 14; cor: Tema.sobreSuperficieVariante; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        objectName: "convite-projeto"
                        width: parent.width - 24
                        text: cartao.modelData.projeto
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
