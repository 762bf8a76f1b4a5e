import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Documentos

// One item in the library's list: its compact cover, title, origin, date,
// size and (across conversations, for files) the conversation, where it is
// kept, and its menu button outside selection mode.
LinhaVexora {
    id: linha
    property var item: ({})
    property bool daConversa: false
    property bool selecionando: false
    property bool selecionado: false
    signal tocado()
    signal pressionadoLongo()
    // At the pointer, in the window's coordinates.
    signal menuPedido(real x, real y)
    objectName: "linha-biblioteca-" + (item.id || "")
    height: 56
    padding: 0
    leftPadding: 8
    rightPadding: 4
    Accessible.role: Accessible.ListItem
    Accessible.name: (item.titulo || "") + ", " + (item.meta || "") + ", " + (item.dicaDoArmazenamento || "")
    Accessible.checkable: selecionando
    Accessible.checked: selecionado
    Accessible.onPressAction: linha.tocado()
    onClicked: linha.tocado()
    onPressAndHold: if (!selecionando) linha.pressionadoLongo()
    Keys.onMenuPressed: if (!selecionando) pedirMenu(width / 2, height / 2)
    function pedirMenu(px: real, py: real) {
        const p = linha.mapToItem(null, px, py)
        linha.menuPedido(p.x, p.y)
    }
    // The right button opens the menu, never a tap of the item; in
    // selection mode it does nothing.
    MouseArea {
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.RightButton
        onClicked: (m) => { if (!linha.selecionando) linha.pedirMenu(m.x, m.y) }
    }
    background: Rectangle {
        radius: 10
        color: linha.selecionado ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.18)
             : linha.hovered ? Tema.pairar : "transparent"
    }
    contentItem: Item {}
    Item {
        x: linha.leftPadding
        y: linha.topPadding
        width: linha.availableWidth
        height: linha.availableHeight
        MarcaDeSelecaoDaBiblioteca {
            id: marca
            objectName: "selecionar-imagem-" + (linha.item.id || "")
            visible: linha.selecionando
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            marcado: linha.selecionado
        }
        CapaDaBiblioteca {
            id: capa
            anchors { left: marca.visible ? marca.right : parent.left; leftMargin: marca.visible ? 10 : 0; verticalCenter: parent.verticalCenter }
            width: 44
            height: 44
            compacto: true
            item: linha.item
        }
        Column {
            anchors { left: capa.right; leftMargin: 12; right: guarda.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Row {
                width: parent.width
                spacing: 6
                Label {
                    width: Math.min(implicitWidth, parent.width - (escudo.visible ? escudo.width + 6 : 0))
                    text: linha.item.titulo || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Icone {
                    id: escudo
                    visible: linha.item.sensivel === true
                    nome: "aviso"
                    cor: Tema.erro
                    lado: 14
                }
            }
            Label {
                width: parent.width
                leftPadding: (linha.item.iconeDaOrigem || "") !== "" ? 16 : 0
                text: linha.item.meta || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.ignored: true
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: linha.item.iconeDaOrigem || ""
                    cor: Tema.sobreSuperficieVariante
                    lado: 12
                }
            }
        }
        Icone {
            id: guarda
            anchors { right: menu.visible ? menu.left : parent.right; rightMargin: menu.visible ? 6 : 10; verticalCenter: parent.verticalCenter }
            nome: linha.item.armazenamento || ""
            cor: Tema.sobreSuperficieVariante
            lado: 15
            HoverHandler { id: sobreGuarda }
            ToolTip.visible: sobreGuarda.hovered
            ToolTip.text: linha.item.dicaDoArmazenamento || ""
            ToolTip.delay: 500
        }
        BotaoDeFerramenta {
            id: menu
            objectName: "menu-imagem-" + (linha.item.id || "")
            visible: !linha.selecionando
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            icone: "mais"
            dica: Idioma.t("Mais opções")
            Accessible.name: Idioma.t("Mais opções") + ": " + (linha.item.titulo || "")
            onClicked: {
                const p = menu.mapToItem(null, menu.width / 2, menu.height)
                linha.menuPedido(p.x, p.y)
            }
        }
    }
}
