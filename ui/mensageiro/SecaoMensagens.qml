import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The conversation list's messenger section: a header with the unread total
// that collapses it, the six conversations with the latest activity and the
// way into the messenger page. Nothing at all without a messenger account.
Column {
    id: secao
    objectName: "secao-mensagens"
    // Before the page opens (the list closes its drawer).
    signal abrindo()
    // Nothing at all without an account: the list hides its place by the height.
    visible: vm.visivel
    height: vm.visivel ? implicitHeight : 0
    spacing: 0

    SecaoDeMensagens { id: vm }

    function _abrir(conta: string, conversa: string) {
        secao.abrindo()
        vm.abrir(conta, conversa)
    }

    LinhaDeBotao {
        id: cabecalho
        objectName: "secao-mensagens-cabecalho"
        width: secao.width
        height: 32
        Accessible.name: Idioma.t("Mensagens") + (vm.naoLidas > 0 ? ", " + vm.naoLidas + " " + Idioma.t("não lidas") : "")
                         + ", " + (vm.recolhida ? Idioma.t("recolhida") : Idioma.t("aberta"))
        onClicked: vm.alternar()
        background: Rectangle { radius: 6; color: cabecalho.hovered ? Tema.pairar : "transparent" }
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 6
            Icone { nome: "balao"; lado: 14; cor: "#25D366" }
            Label {
                Layout.fillWidth: true
                text: Idioma.t("Mensagens")
                textFormat: Text.PlainText
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.bold: true
                Accessible.ignored: true
            }
            ContadorDeNaoLidas {
                objectName: "secao-mensagens-total"
                visible: vm.naoLidas > 0
                quantas: vm.naoLidas
                compacto: true
            }
            Icone {
                nome: vm.recolhida ? "fechado" : "aberto"
                lado: 14
                cor: Tema.sobreSuperficieVariante
            }
        }
    }

    // The rows change in place (see `FilasDaSecaoMensagens`): an event
    // moves rows and rebinds the one that changed, never making a row.
    Repeater {
        model: vm.recolhida ? null : vm.filas
        delegate: LinhaDeBotao {
            id: fila
            required property string chave
            required property string contaId
            required property string conversaId
            required property string nome
            required property string previa
            required property string hora
            required property int naoLidas
            required property string iniciais
            required property string corAvatar
            required property string canal
            objectName: chave
            width: secao.width
            height: 38
            // Drawn once into a picture of its own: a row that only moves up
            // or down is that picture placed again, not its pieces drawn anew.
            layer.enabled: true
            Accessible.name: nome + (naoLidas > 0 ? ", " + naoLidas + " " + Idioma.t("não lidas") : "")
                             + ", " + hora + ", " + previa
            onClicked: secao._abrir(contaId, conversaId)
            background: Rectangle { radius: 6; color: fila.hovered ? Tema.pairar : "transparent" }
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 8
                AvatarDaConversa { raio: 11; iniciais: fila.iniciais; cor: fila.corAvatar; canal: fila.canal }
                Label {
                    Layout.maximumWidth: 140
                    text: fila.nome
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: fila.naoLidas > 0 ? Font.DemiBold : Font.Normal
                    Accessible.ignored: true
                }
                Label {
                    Layout.fillWidth: true
                    text: fila.previa
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.ignored: true
                }
                Label {
                    text: fila.hora
                    color: fila.naoLidas > 0 ? "#1DA851" : Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                    Accessible.ignored: true
                }
                ContadorDeNaoLidas {
                    visible: fila.naoLidas > 0
                    quantas: fila.naoLidas
                    compacto: true
                }
            }
        }
    }
    Label {
        objectName: "secao-mensagens-vazia"
        visible: !vm.recolhida && vm.quantas === 0
        width: secao.width
        leftPadding: 8
        topPadding: 4
        bottomPadding: 4
        text: Idioma.t("Nenhuma conversa neste aparelho ainda.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Botao {
        objectName: "secao-mensagens-abrir"
        visible: !vm.recolhida
        flat: true
        font.pixelSize: Tema.tamanho(12)
        text: Idioma.t("Abrir Mensagens")
        onClicked: secao._abrir("", "")
    }
    Item {
        width: secao.width
        height: 9
        Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: Tema.contornoVariante }
    }
}
