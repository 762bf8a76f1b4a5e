import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// A simple choice of the disconnect flow: which WhatsApp number goes.
PerguntaDaConexao {
    id: d
    objectName: "conexao-escolha"
    property var opcoes: []
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    focoInicial: null

    function abrir(v, titulo, lista) {
        title = titulo
        opcoes = lista
        abrirPergunta(v)
    }
    onOpened: if (repetidor.count > 0) repetidor.itemAt(0).forceActiveFocus()

    Column {
        width: d.availableWidth
        spacing: 2
        Repeater {
            id: repetidor
            model: d.opcoes
            LinhaVexora {
                id: opcao
                required property var modelData
                objectName: modelData.chave
                width: parent.width
                text: modelData.rotulo
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: d.responder(modelData.valor)
                contentItem: Label {
                    text: opcao.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font: opcao.font
                    Accessible.ignored: true
                }
                background: Rectangle { radius: 10; color: opcao.down ? Tema.foco : opcao.hovered || opcao.visualFocus ? Tema.pairar : "transparent" }
            }
        }
    }
}
