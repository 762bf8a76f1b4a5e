import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Novidades

// Every complete item for this platform, seen or not, in the source's order;
// a pull reloads; a card opens its item in the pop-up.
Rectangle {
    id: tela
    objectName: "TelaNovidades"
    color: Tema.fundo
    EstadoDaTelaNovidades { id: vm }
    readonly property var rotulos: vm.rotulos

    Text {
        id: titulo
        objectName: "tituloDasNovidades"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: tela.rotulos.tituloDaPagina
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    IndicadorDeEspera {
        objectName: "carregandoNovidades"
        anchors.centerIn: parent
        running: vm.carregando
        visible: vm.carregando
        Accessible.name: Idioma.t("Carregando")
    }
    Label {
        objectName: "novidadesVazias"
        anchors.centerIn: parent
        visible: !vm.carregando && vm.itens.length === 0
        text: tela.rotulos.vazio
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: lista
        objectName: "listaDeNovidades"
        anchors { left: parent.left; right: parent.right; top: titulo.bottom; bottom: parent.bottom; topMargin: 16 }
        visible: !vm.carregando && vm.itens.length > 0
        model: vm.itens
        spacing: 16
        clip: true
        keyNavigationEnabled: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        Accessible.role: Accessible.List
        Accessible.name: tela.rotulos.tituloDaPagina
        // Pulled down past the top and let go: a new load.
        onDragEnded: if (contentY < originY - 64) vm.recarregar()
        footer: Item { height: 24 }
        delegate: LinhaVexora {
            id: cartao
            required property var modelData
            required property int index
            objectName: "novidade-" + modelData.chave
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            width: Math.min(720, lista.width - 48)
            padding: 0
            focus: ListView.isCurrentItem
            Accessible.name: modelData.titulo + ". " + modelData.frase
            Accessible.description: modelData.rotulo
            Accessible.onPressAction: vm.abrirItem(index)
            onClicked: vm.abrirItem(index)
            Keys.onReturnPressed: vm.abrirItem(index)
            Keys.onEnterPressed: vm.abrirItem(index)
            background: Rectangle {
                color: Tema.superficie
                radius: 20
                border.width: cartao.visualFocus ? 2 : 1
                border.color: cartao.visualFocus ? Tema.primaria : Tema.contornoVariante
            }
            contentItem: Column {
                spacing: 8
                ImagemNovidade {
                    width: parent.width
                    item: cartao.modelData
                    rotulos: tela.rotulos
                    raio: 0
                }
                Column {
                    x: 16
                    width: parent.width - 32
                    spacing: 6
                    bottomPadding: 16
                    Label {
                        width: parent.width
                        text: cartao.modelData.rotulo
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.ignored: true
                    }
                    Label {
                        width: parent.width
                        text: cartao.modelData.titulo
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(18)
                        font.weight: Font.Black
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                    }
                    Label {
                        width: parent.width
                        text: cartao.modelData.frase
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
