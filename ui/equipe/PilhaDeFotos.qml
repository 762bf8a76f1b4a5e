import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Equipe

// Overlapping pictures of people, with "+n" for those not shown.
Item {
    id: pilha
    objectName: "pilha-de-fotos"
    property var pessoas: []
    property real tamanho: 16
    property int maximo: 3
    property int total: -1
    readonly property int _mostradas: Math.min(maximo, pessoas.length)
    readonly property int _resto: (total >= 0 ? total : pessoas.length) - _mostradas
    readonly property real _passo: 0.62 * tamanho
    height: tamanho
    width: (_mostradas > 0 ? (_mostradas - 1) * _passo + tamanho : 0) + (_resto > 0 ? 4 + _passo : 0)
    Accessible.ignored: true
    Repeater {
        model: pilha._mostradas
        delegate: Rectangle {
            required property int index
            readonly property var pessoa: pilha.pessoas[index]
            x: index * pilha._passo
            width: pilha.tamanho
            height: pilha.tamanho
            radius: width / 2
            color: Tema.superficie
            FotoDaPessoa {
                anchors.centerIn: parent
                tamanho: pilha.tamanho - 2.8
                nome: String(parent.pessoa.nome ?? "")
                caminho: String(parent.pessoa.foto ?? "")
                semente: String(parent.pessoa.id ?? "")
            }
        }
    }
    Label {
        visible: pilha._resto > 0
        x: pilha._passo * pilha._mostradas
        anchors.verticalCenter: parent.verticalCenter
        text: "+" + pilha._resto
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: Math.max(1, 0.52 * pilha.tamanho)
        color: Tema.sobreSuperficieVariante
        Accessible.ignored: true
    }
}
