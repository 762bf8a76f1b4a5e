import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos

// One item in the library's grid: its large cover, badges for generated,
// cloud and sensitive items, and the selection mark in selection mode.
AbstractButton {
    id: tile
    property var item: ({})
    property bool selecionando: false
    property bool selecionado: false
    signal tocado()
    signal pressionadoLongo()
    signal menuPedido(real x, real y)
    objectName: "imagem-biblioteca-" + (item.id || "")
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: (item.titulo || "") + " · " + (item.origem || "")
    Accessible.checkable: selecionando
    Accessible.checked: selecionado
    Accessible.onPressAction: tile.tocado()
    onClicked: tile.tocado()
    onPressAndHold: if (!selecionando) tile.pressionadoLongo()
    Keys.onMenuPressed: if (!selecionando) pedirMenu(width / 2, height / 2)
    function pedirMenu(px: real, py: real) {
        const p = tile.mapToItem(null, px, py)
        tile.menuPedido(p.x, p.y)
    }
    // The right button opens the menu, never a tap of the item; in
    // selection mode it does nothing.
    MouseArea {
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.RightButton
        onClicked: (m) => { if (!tile.selecionando) tile.pedirMenu(m.x, m.y) }
    }

    component Selinho: Rectangle {
        id: selinho
        property string icone
        property string rotulo
        property string dica
        width: linhaDoSelinho.implicitWidth + 10
        height: 20
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.55)
        Row {
            id: linhaDoSelinho
            anchors.centerIn: parent
            spacing: 3
            Icone { anchors.verticalCenter: parent.verticalCenter; nome: selinho.icone; cor: "white"; lado: 12 }
            Label {
                visible: selinho.rotulo !== ""
                text: selinho.rotulo
                color: "white"
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
        }
        HoverHandler { id: sobreSelinho }
        ToolTip.visible: dica !== "" && sobreSelinho.hovered
        ToolTip.text: dica
        ToolTip.delay: 500
    }

    background: Rectangle {
        radius: 8
        color: Tema.superficieAlta
        border.width: tile.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
    Item {
        anchors.fill: parent
        CapaDaBiblioteca {
            id: capa
            readonly property int recuo: tile.selecionado ? 6 : 0
            x: recuo
            y: recuo
            width: parent.width - 2 * recuo
            height: parent.height - 2 * recuo
            item: tile.item
            Behavior on x { NumberAnimation { duration: 120 } }
            Behavior on y { NumberAnimation { duration: 120 } }
            Behavior on width { NumberAnimation { duration: 120 } }
            Behavior on height { NumberAnimation { duration: 120 } }
        }
        Selinho {
            visible: tile.item.gerada === true
            anchors { left: parent.left; bottom: parent.bottom; margins: 6 }
            icone: "brilho"
            dica: Idioma.t("Gerado pela IA")
        }
        Selinho {
            visible: tile.item.naNuvem === true
            anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
            icone: "nuvem"
            dica: Idioma.t("Na nuvem")
        }
        Selinho {
            visible: tile.item.sensivel === true
            anchors { right: parent.right; top: parent.top; margins: 6 }
            icone: "aviso"
            rotulo: Idioma.t("Sensível")
        }
        MarcaDeSelecaoDaBiblioteca {
            objectName: "selecionar-imagem-" + (tile.item.id || "")
            visible: tile.selecionando
            anchors { left: parent.left; top: parent.top; margins: 8 }
            marcado: tile.selecionado
            sobreImagem: true
        }
    }
}
