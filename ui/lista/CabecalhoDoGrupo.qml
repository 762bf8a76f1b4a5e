import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vexora.Comum

// A group's header: chevron, pin or folder mark, label, count, and for a
// folder the new-conversation and menu buttons shown while hovered. A
// folder header takes dropped conversation rows. Like the rows, it is drawn
// with plain texts.
T.ItemDelegate {
    id: cabecalho
    property string chave
    property string rotulo
    property int contagem
    property bool recolhido
    property bool pasta
    readonly property bool fixadas: chave === "fixadas"
    readonly property string nomeDaPasta: pasta ? chave.substring(2) : ""
    property bool _arrastoPorCima: false
    signal alternar()
    signal nova()
    signal menu(real x, real y, bool comPosicao)
    signal soltouConversa(string id)

    objectName: "grupo-" + chave
    implicitHeight: 32
    leftPadding: 6
    rightPadding: 4
    focusPolicy: Qt.StrongFocus
    Accessible.name: rotulo + (contagem > 0 ? " " + contagem : "")
    Accessible.role: Accessible.Button
    // Qt 6.4 gives QML no expanded state: the description says it.
    Accessible.description: recolhido ? Idioma.t("Grupo recolhido") : Idioma.t("Grupo aberto")
    Accessible.onPressAction: cabecalho.alternar()
    onClicked: cabecalho.alternar()

    property Item camadaDeFundo: null
    TintaDaLinha {
        linha: cabecalho
        camada: cabecalho.camadaDeFundo
        color: cabecalho._arrastoPorCima ? Qt.rgba(0x25 / 255, 0x63 / 255, 0xEB / 255, 0.14)
             : cabecalho.fixadas ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.22 * 0.5)
             : cabecalho.hovered || cabecalho.visualFocus ? Tema.pairar : "transparent"
    }

    HoverHandler { id: pairando }
    TapHandler {
        enabled: cabecalho.pasta
        acceptedButtons: Qt.RightButton
        onTapped: (ev) => cabecalho.menu(ev.position.x, ev.position.y, true)
    }
    TapHandler {
        enabled: cabecalho.pasta
        onLongPressed: cabecalho.menu(0, cabecalho.height, false)
    }
    DropArea {
        anchors.fill: parent
        enabled: cabecalho.pasta
        keys: ["vexora/conversa"]
        onEntered: cabecalho._arrastoPorCima = true
        onExited: cabecalho._arrastoPorCima = false
        onDropped: (ev) => {
            cabecalho._arrastoPorCima = false
            if (ev.source && ev.source.idConversa) cabecalho.soltouConversa(ev.source.idConversa)
        }
    }

    component BotaoDaPasta: T.ToolButton {
        id: botaoDaPasta
        property string icone
        property string dica
        Accessible.name: dica
        ToolTip.visible: hovered
        ToolTip.text: dica
        ToolTip.delay: 600
        width: 24
        height: 24
        padding: 0
        focusPolicy: Qt.NoFocus
        contentItem: Item {
            Icone {
                anchors.centerIn: parent
                nome: botaoDaPasta.icone
                cor: Tema.sobreSuperficieVariante
                lado: 16
            }
        }
        background: Rectangle { radius: 6; color: botaoDaPasta.hovered ? Tema.pairar : "transparent" }
        Accessible.onPressAction: botaoDaPasta.clicked()
    }

    // The row is a child, not the content item: ids inside a deferred
    // content item are not seen by the rest of the file.
    contentItem: Item {}
    Row {
        x: cabecalho.leftPadding
        width: cabecalho.availableWidth
        height: cabecalho.height
        spacing: 6
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: cabecalho.recolhido ? "fechado" : "aberto"
            cor: Tema.sobreSuperficieVariante
            lado: Tema.tamanho(11)
        }
        Icone {
            visible: cabecalho.fixadas || cabecalho.pasta
            anchors.verticalCenter: parent.verticalCenter
            nome: cabecalho.fixadas ? "pino" : "pasta"
            cor: cabecalho.fixadas ? Tema.primaria : Tema.sobreSuperficieVariante
            lado: Tema.tamanho(12)
        }
        Rectangle {
            visible: cabecalho.pasta
            width: 7
            height: 7
            radius: 3.5
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            border.width: 1
            border.color: Tema.sobreSuperficieVariante
            ToolTip.visible: ponto.hovered
            ToolTip.text: Idioma.t("só o computador que hospeda sabe")
            HoverHandler { id: ponto }
        }
        Text {
            objectName: "rotuloDoGrupo"
            width: cabecalho.availableWidth - 60 - (contador.visible ? contador.width : 0) - (acoes.visible ? acoes.width : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: cabecalho.rotulo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: cabecalho.fixadas ? Tema.primaria : Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            font.weight: cabecalho.fixadas ? Font.Bold : Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: contador
            objectName: "contagemDoGrupo"
            visible: cabecalho.contagem > 0
            anchors.verticalCenter: parent.verticalCenter
            text: cabecalho.contagem
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(10.5)
            font.weight: Font.Bold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            id: acoes
            visible: cabecalho.pasta
            opacity: pairando.hovered || cabecalho.visualFocus ? 1 : 0
            enabled: opacity > 0.5
            Behavior on opacity { NumberAnimation { duration: 100 } }
            anchors.verticalCenter: parent.verticalCenter
            BotaoDaPasta {
                objectName: "nova-" + cabecalho.chave
                icone: "somar"
                dica: Idioma.t("Nova conversa na pasta")
                onClicked: cabecalho.nova()
            }
            BotaoDaPasta {
                objectName: "menu-" + cabecalho.chave
                icone: "mais"
                dica: Idioma.t("Opções da pasta")
                onClicked: cabecalho.menu(0, cabecalho.height, false)
            }
        }
    }
}
