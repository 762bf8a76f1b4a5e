import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// The strip of a conversation's open files above the viewer.
Rectangle {
    id: raiz
    property var abas: []
    property string atual
    signal selecionar(string identidade)
    signal fechar(string identidade)
    objectName: "abas-de-arquivos"
    implicitHeight: 34
    color: "transparent"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
    ListView {
        anchors.fill: parent
        orientation: ListView.Horizontal
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: raiz.abas
        delegate: AbstractButton {
            id: aba
            required property var modelData
            readonly property bool marcada: modelData.identidade === raiz.atual
            objectName: "aba-arquivo-" + modelData.identidade
            height: 34
            width: Math.min(190, aba.implicitContentWidth + 16)
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: (modelData.id || "").trim().length > 0 ? modelData.id : modelData.nome
            onClicked: if (!marcada) raiz.selecionar(modelData.identidade)
            Accessible.role: Accessible.PageTab
            Accessible.name: modelData.nome
            Accessible.selected: marcada
            Accessible.onPressAction: if (!marcada) raiz.selecionar(modelData.identidade)
            TapHandler {
                acceptedButtons: Qt.MiddleButton
                onTapped: raiz.fechar(aba.modelData.identidade)
            }
            background: Rectangle {
                color: aba.marcada ? Tema.superficie : aba.hovered ? Tema.pairar : "transparent"
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Tema.contornoVariante }
                Rectangle { visible: aba.marcada; anchors.bottom: parent.bottom; width: parent.width; height: 2; color: Tema.primaria }
            }
            contentItem: Row {
                leftPadding: 8
                spacing: 5
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: VisualizadoresDeArquivo.iconeDe(aba.modelData.nome, false)
                    cor: VisualizadoresDeArquivo.corDe(aba.modelData.nome, Tema.escuro)
                    lado: 13
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 190 - 16 - 40)
                    text: aba.modelData.nome
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.bold: aba.marcada
                    color: aba.marcada ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                    Accessible.ignored: true
                }
                BotaoDeIcone {
                    objectName: "aba-fechar-" + aba.modelData.identidade
                    anchors.verticalCenter: parent.verticalCenter
                    icone: "fechar"
                    rotulo: ServicosDaMensagem.t("Fechar aba")
                    width: 20
                    height: 20
                    onClicked: raiz.fechar(aba.modelData.identidade)
                }
            }
        }
    }
}
