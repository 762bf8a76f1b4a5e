import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The hub's "Uso": this month's use of the AI in the team's conversations.
Item {
    id: aba
    property alias equipeId: vm.equipeId
    readonly property AbaDoUso estado: vm
    signal aviso(string texto)

    AbaDoUso {
        id: vm
        onAviso: (texto) => aba.aviso(texto)
    }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: lista
        objectName: "equipe-uso"
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        spacing: 4
        activeFocusOnTab: true
        model: vm.linhas
        ScrollBar.vertical: BarraDeRolagem {}
        onVerticalOvershootChanged: if (verticalOvershoot < -60 && !dragging) vm.carregar()
        header: Column {
            width: lista.width
            bottomPadding: 10
            spacing: 10
            Texto {
                width: parent.width
                fraco: true
                tamanho: 12
                text: Idioma.t("Uso deste mês nas conversas da equipe. Cada pedido conta no limite de quem mandou; \"pago pela equipe\" saiu da bolsa do dono. Modelo no PC do host não conta para ninguém.")
            }
            Texto {
                objectName: "equipe-uso-vazio"
                visible: vm.linhas.length === 0
                text: Idioma.t("Nenhum uso ainda neste mês.")
            }
        }
        delegate: LinhaVexora {
            id: linha
            required property var modelData
            required property int index
            objectName: "equipe-uso-linha-" + index
            width: lista.width
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.titulo + ", " + modelData.subtitulo + ", " + modelData.tokens
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Texto { Layout.fillWidth: true; text: linha.modelData.titulo; font.weight: Font.DemiBold; maximumLineCount: 1; elide: Text.ElideRight; Accessible.ignored: true }
                    Texto { objectName: "equipe-uso-subtitulo"; Layout.fillWidth: true; text: linha.modelData.subtitulo; fraco: true; tamanho: 12; maximumLineCount: 1; elide: Text.ElideRight; Accessible.ignored: true }
                }
                Texto { objectName: "equipe-uso-tokens"; text: linha.modelData.tokens; tamanho: 12; Accessible.ignored: true }
            }
        }
    }
}
