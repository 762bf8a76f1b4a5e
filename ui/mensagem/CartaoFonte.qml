import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// One card of the source strip: a cover (the source's picture, or a
// gradient with its host), the number, the site and the title.
AbstractButton {
    id: cartao
    property var fonte: ({})
    property bool pequeno: false
    objectName: "cartaoFonte-" + (fonte.n || 0)
    hoverEnabled: true
    enabled: fonte.web === true
    onClicked: ServicosDaMensagem.abrirFonte(fonte.link, fonte.titulo)
    Accessible.role: Accessible.Button
    Accessible.name: (fonte.site || "") + ": " + (fonte.titulo || "")
    Accessible.onPressAction: if (enabled) clicked()
    background: Rectangle {
        radius: 12
        color: cartao.hovered ? Tema.superficieAlta : Tema.superficie
        border.color: Tema.contornoVariante
    }
    Item {
        anchors.fill: parent
        clip: true
        Item {
            id: capa
            width: parent.width
            height: cartao.pequeno ? 38 : 58
            Rectangle {
                anchors.fill: parent
                visible: foto.status !== Image.Ready
                radius: 12
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.22) }
                    GradientStop { position: 1; color: Qt.rgba(Tema.aviso.r, Tema.aviso.g, Tema.aviso.b, 0.18) }
                }
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    text: cartao.fonte.host || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.bold: true
                    color: Tema.sobreSuperficie
                }
            }
            Image {
                id: foto
                anchors.fill: parent
                source: cartao.fonte.imagem || ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 560
                visible: status === Image.Ready
            }
            Rectangle {
                x: 6; y: 6
                width: numero.implicitWidth + 10
                height: 16
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.55)
                Text { id: numero; anchors.centerIn: parent; text: cartao.fonte.n || 0; font.pixelSize: 10; font.bold: true; color: "white" }
            }
        }
        Column {
            x: 10
            y: capa.height + 6
            width: parent.width - 20
            spacing: 3
            Row {
                width: parent.width
                spacing: 4
                Icone { anchors.verticalCenter: parent.verticalCenter; nome: "navegador"; cor: Tema.sobreSuperficieVariante; lado: 12 }
                Text {
                    width: parent.width - 32
                    text: cartao.fonte.site || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Tema.sobreSuperficieVariante
                }
                Icone { anchors.verticalCenter: parent.verticalCenter; nome: "abrirFora"; cor: Tema.sobreSuperficieVariante; lado: 12 }
            }
            Text {
                width: parent.width
                text: (cartao.fonte.titulo || "").trim().length > 0 ? cartao.fonte.titulo : (cartao.fonte.link || "")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: cartao.pequeno ? 1 : 2
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Tema.sobreSuperficie
            }
        }
        Text {
            visible: !cartao.pequeno && (cartao.fonte.segunda || "").length > 0
            x: 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: parent.width - 20
            text: cartao.fonte.segunda || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Tema.sobreSuperficieVariante
        }
    }
}
