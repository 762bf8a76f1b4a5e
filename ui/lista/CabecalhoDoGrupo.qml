import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A group's header: chevron, pin or folder mark, label, count, and for a
// folder the new-conversation and menu buttons shown while hovered. A
// folder header takes dropped conversation rows.
ItemDelegate {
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
    Accessible.onPressAction: cabecalho.alternar()
    onClicked: cabecalho.alternar()

    background: Rectangle {
        radius: 6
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

    // The row is a child, not the content item: ids inside a deferred
    // content item are not seen by the rest of the file.
    contentItem: Item {}
    Row {
        x: cabecalho.leftPadding
        width: cabecalho.availableWidth
        height: cabecalho.height
        spacing: 6
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: Icones.de(cabecalho.recolhido ? "fechado" : "aberto")
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(11)
            Accessible.ignored: true
        }
        Label {
            visible: cabecalho.fixadas || cabecalho.pasta
            anchors.verticalCenter: parent.verticalCenter
            text: Icones.de(cabecalho.fixadas ? "pino" : "pasta")
            color: cabecalho.fixadas ? Tema.primaria : Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.ignored: true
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
        Label {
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
        }
        Label {
            id: contador
            objectName: "contagemDoGrupo"
            visible: cabecalho.contagem > 0
            anchors.verticalCenter: parent.verticalCenter
            text: cabecalho.contagem
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(10.5)
            font.weight: Font.Bold
        }
        Row {
            id: acoes
            visible: cabecalho.pasta
            opacity: pairando.hovered || cabecalho.visualFocus ? 1 : 0
            enabled: opacity > 0.5
            Behavior on opacity { NumberAnimation { duration: 100 } }
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: [
                    { chave: "nova", glifo: Icones.de("somar"), nome: Idioma.t("Nova conversa na pasta") },
                    { chave: "menu", glifo: Icones.de("mais"), nome: Idioma.t("Opções da pasta") }
                ]
                delegate: ToolButton {
                    id: botaoDaPasta
                    required property var modelData
                    objectName: modelData.chave + "-" + cabecalho.chave
                    width: 24
                    height: 24
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    contentItem: Label {
                        text: botaoDaPasta.modelData.glifo
                        color: Tema.sobreSuperficieVariante
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Tema.tamanho(14)
                    }
                    background: Rectangle { radius: 6; color: botaoDaPasta.hovered ? Tema.pairar : "transparent" }
                    Accessible.name: modelData.nome
                    Accessible.onPressAction: botaoDaPasta.clicked()
                    onClicked: {
                        if (botaoDaPasta.modelData.chave === "nova") cabecalho.nova()
                        else cabecalho.menu(0, cabecalho.height, false)
                    }
                }
            }
        }
    }
}
