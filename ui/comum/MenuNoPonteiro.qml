import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A menu of records {icone, rotulo, valor, perigo, marcado, desligado}
// opened at a point or under an item; answers with `escolhido(valor)`. An optional
// section title heads it.
Popup {
    id: menu
    objectName: "menuNoPonteiro"
    property var itens: []
    property string titulo: ""
    signal escolhido(string valor)
    // The entries are built the first time the menu opens and kept: most
    // menus on screen are never opened.
    property bool _montado: false
    onAboutToShow: _montar()
    function _montar() {
        if (_montado) return
        _montado = true
        coluna.forceLayout()
    }
    padding: 6
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 250
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    background: Rectangle {
        color: Tema.superficie
        radius: 10
        border.color: Tema.contornoVariante
    }

    // Opens at (x, y) of `origem`, kept inside the window.
    function abrirEm(origem, px, py) {
        const janela = origem.Window.window
        const p = origem.mapToItem(janela.contentItem, px, py)
        parent = janela.contentItem
        _montar()
        x = Math.max(4, Math.min(p.x, janela.width - width - 4))
        y = Math.max(4, Math.min(p.y, janela.height - implicitHeight - 4))
        open()
    }

    // A single child sizes the popup; ids inside a content item would be
    // deferred and unseen.
    Column {
        id: coluna
        width: menu.availableWidth
        spacing: 0
        // Inside a row, `menu` is the menu item's own (unset) menu.
        function escolher(valor: string) {
            menu.close()
            menu.escolhido(valor)
        }
        Text {
            visible: menu.titulo !== ""
            text: menu.titulo
            leftPadding: 10
            topPadding: 4
            bottomPadding: 4
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            model: menu._montado ? menu.itens : []
            delegate: ItemDeMenu {
                id: entrada
                required property var modelData
                readonly property bool divisor: modelData.divisor === true
                enabled: !divisor && modelData.desligado !== true
                opacity: enabled || divisor ? 1 : 0.5
                objectName: "menu-" + modelData.valor
                width: coluna.width
                readonly property string subtitulo: modelData.subtitulo || ""
                implicitHeight: divisor ? 9 : subtitulo !== "" ? 48 : 34
                leftPadding: 10
                rightPadding: 14
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData.rotulo || ""
                Accessible.description: entrada.subtitulo
                // A divider is drawn, not read.
                Accessible.ignored: entrada.divisor
                Accessible.role: entrada.divisor ? Accessible.Separator : Accessible.MenuItem
                Accessible.onPressAction: entrada.clicked()
                background: Rectangle {
                    radius: 6
                    color: entrada.down ? Tema.foco : (entrada.hovered || entrada.visualFocus) ? Tema.pairar : "transparent"
                    Rectangle {
                        visible: entrada.divisor
                        anchors.centerIn: parent
                        width: parent.width
                        height: 1
                        color: Tema.contornoVariante
                    }
                }
                // The shortcuts in a column of their own at the right. No ids
                // inside: the content item is deferred.
                contentItem: Item {
                    readonly property bool comAtalho: (entrada.modelData.atalho || "") !== ""
                    visible: !entrada.divisor
                    implicitHeight: entrada.subtitulo !== "" ? 34 : 20
                    Icone {
                        x: 1
                        anchors.verticalCenter: parent.verticalCenter
                        nome: entrada.modelData.marcado ? "marca" : (entrada.modelData.icone || "")
                        lado: 16
                        cor: entrada.modelData.perigo ? Tema.erro : Tema.sobreSuperficieVariante
                    }
                    Label {
                        x: 28
                        width: parent.width - 28 - (parent.comAtalho ? 84 : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: entrada.subtitulo !== "" ? -8 : 0
                        text: entrada.modelData.rotulo || ""
                        elide: Text.ElideRight
                        color: entrada.modelData.perigo ? Tema.erro : Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        font.weight: entrada.modelData.marcado ? Font.DemiBold : Font.Normal
                    }
                    Label {
                        visible: entrada.subtitulo !== ""
                        x: 28
                        width: parent.width - 28
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: 9
                        text: entrada.subtitulo
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "atalho-" + entrada.modelData.valor
                        visible: parent.comAtalho
                        width: 76
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        horizontalAlignment: Text.AlignRight
                        text: entrada.modelData.atalho || ""
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                    }
                }
                onClicked: {
                    const v = modelData.valor
                    coluna.escolher(v)
                }
            }
        }
    }
}
