import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// The hover card of a citation chip: the source's label, number, title and
// host. Leaving the chip or the card closes it 420 ms later; coming back to
// either within that time keeps it open.
Popup {
    id: cartao
    property var fonte: ({})
    objectName: "cartaoDaCitacao"
    width: 270
    padding: 0
    margins: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    function mostrar(f, dono, x, y) {
        fechamento.stop()
        fonte = f
        parent = dono
        cartao.x = x
        cartao.y = y
        if (!opened) open()
    }
    function manter() { fechamento.stop() }
    function agendarFechamento() { fechamento.restart() }
    function abrir() {
        const f = fonte
        close()
        ServicosDaMensagem.abrirFonte(f.link || "", f.titulo || "")
    }
    onClosed: fechamento.stop()
    Timer {
        id: fechamento
        objectName: "fechamentoDaCitacao"
        interval: 420
        onTriggered: if (cartao.opened) cartao.close()
    }
    background: Rectangle {
        radius: 12
        color: Tema.superficie
        border.color: Tema.contornoVariante
    }
    AbstractButton {
        id: item
        width: cartao.availableWidth
        objectName: "itemDaCitacao"
        implicitHeight: coluna.implicitHeight + 20
        hoverEnabled: true
        onHoveredChanged: hovered ? cartao.manter() : cartao.agendarFechamento()
        onClicked: cartao.abrir()
        Accessible.role: Accessible.Button
        Accessible.name: (cartao.fonte.rotulo || "") + ": " + (cartao.fonte.titulo || "")
        Accessible.onPressAction: cartao.abrir()
        background: Rectangle { radius: 12; color: item.hovered ? Tema.pairar : "transparent" }
        Column {
            id: coluna
            x: 12
            y: 10
            width: cartao.width - 24
            spacing: 4
            Row {
                width: parent.width
                spacing: 6
                Icone { id: globo; anchors.verticalCenter: parent.verticalCenter; nome: "navegador"; cor: Tema.sobreSuperficieVariante; lado: 14 }
                Text {
                    objectName: "rotuloDoCartaoDaCitacao"
                    width: parent.width - globo.width - numero.width - seta.width - 18
                    text: cartao.fonte.rotulo || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Tema.sobreSuperficie
                }
                Text {
                    id: numero
                    objectName: "numeroDoCartaoDaCitacao"
                    text: (cartao.fonte.n || 0) + "/" + (cartao.fonte.total || 0)
                    font.pixelSize: 11
                    color: Tema.sobreSuperficieVariante
                }
                Icone { id: seta; anchors.verticalCenter: parent.verticalCenter; nome: "abrirFora"; cor: Tema.primaria; lado: 14 }
            }
            Text {
                objectName: "tituloDoCartaoDaCitacao"
                width: parent.width
                text: (cartao.fonte.titulo || "").trim().length > 0 ? cartao.fonte.titulo : (cartao.fonte.link || "")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Tema.sobreSuperficie
            }
            Text {
                width: parent.width
                text: cartao.fonte.host || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Tema.sobreSuperficieVariante
            }
        }
    }
}
