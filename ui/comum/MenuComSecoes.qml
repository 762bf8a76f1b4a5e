import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A menu of sections ({titulo, itens: [{rotulo, icone, valor, chave, perigo,
// marcado}]}): on a wide layout a popup at a point, a divider between
// sections and a title row for a titled one; on a narrow one a bottom sheet
// with a drag handle, at most 80 % of the window's height. Optional reaction
// chips ({emoji, nome, valor, chave}) head it. A row answers `escolhido(valor)`;
// dismissing answers nothing.
Popup {
    id: popupDoMenu
    objectName: "menuComSecoes"
    property var secoes: []
    property var reacoes: []
    property bool largo: true
    property string nome: ""
    signal escolhido(string valor)

    readonly property Item _janela: parent
    readonly property real _alturaMaxima: _janela ? (largo ? _janela.height - 8 : _janela.height * 0.8) : 600
    modal: !largo
    focus: true
    dim: !largo
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: largo ? 280 : (_janela ? Math.min(_janela.width, 640) : 360)
    height: Math.min(implicitHeight, _alturaMaxima)
    padding: 6
    topPadding: largo ? 6 : 4
    bottomPadding: largo ? 6 : 16
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: popupDoMenu; nome: popupDoMenu.nome }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    background: Rectangle {
        color: Tema.superficie
        radius: popupDoMenu.largo ? 10 : Tema.raioDoDialogo
        border.color: Tema.contornoVariante
        // A sheet's lower corners sit on the window's edge.
        Rectangle {
            visible: !popupDoMenu.largo
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    // Opens at (px, py) of `origem`: the popup kept inside the window, the
    // sheet along its bottom.
    function abrirEm(origem, px, py) {
        const janela = origem.Window.window
        parent = janela.contentItem
        if (largo) {
            const p = origem.mapToItem(janela.contentItem, px, py)
            x = Math.max(4, Math.min(p.x, janela.width - width - 4))
            y = Math.max(4, Math.min(p.y, janela.height - Math.min(implicitHeight, _alturaMaxima) - 4))
        } else {
            x = (janela.width - width) / 2
            y = Qt.binding(function() { return popupDoMenu._janela ? popupDoMenu._janela.height - popupDoMenu.height : 0 })
        }
        open()
    }
    onOpened: {
        const primeiro = reacoes.length > 0 ? repeticaoDeReacoes.itemAt(0) : null
        if (primeiro) primeiro.forceActiveFocus()
        else coluna.focarPrimeiro()
    }

    contentItem: Flickable { // qmllint disable deferred-property-id
        implicitHeight: coluna.implicitHeight
        contentHeight: coluna.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        // The sheet goes when dragged well down from its top.
        property real _inicio: 0
        onDragStarted: _inicio = contentY
        onDragEnded: if (!popupDoMenu.largo && _inicio <= 0 && contentY < -60) popupDoMenu.close()
        Column {
            id: coluna
            width: parent.width
            spacing: 0
            function focarPrimeiro() {
                for (let i = 0; i < children.length; ++i) {
                    const s = children[i]
                    if (s.primeiraLinha && s.primeiraLinha()) { s.primeiraLinha().forceActiveFocus(); return }
                }
            }
            Rectangle {
                objectName: "menuComSecoes-alca"
                visible: !popupDoMenu.largo
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: Tema.contornoVariante
                Accessible.ignored: true
            }
            Item { visible: !popupDoMenu.largo; width: 1; height: 10 }
            Flow {
                visible: popupDoMenu.reacoes.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, repeticaoDeReacoes.count * 52)
                spacing: 4
                bottomPadding: 6
                Repeater {
                    id: repeticaoDeReacoes
                    model: popupDoMenu.reacoes
                    delegate: BotaoDeFerramenta {
                        required property var modelData
                        objectName: modelData.chave
                        width: 48
                        height: 44
                        text: modelData.emoji
                        font.pixelSize: Tema.tamanho(22)
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.nome
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.nome
                        onClicked: {
                            const v = modelData.valor
                            popupDoMenu.close()
                            popupDoMenu.escolhido(v)
                        }
                    }
                }
            }
            Repeater {
                model: popupDoMenu.secoes
                delegate: Column {
                    id: secao
                    required property var modelData
                    required property int index
                    width: coluna.width
                    function primeiraLinha() { return linhas.count > 0 ? linhas.itemAt(0) : null }
                    Rectangle {
                        visible: secao.index > 0 || popupDoMenu.reacoes.length > 0
                        width: parent.width
                        height: 9
                        color: "transparent"
                        Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: Tema.contornoVariante }
                    }
                    Text {
                        visible: (secao.modelData.titulo || "") !== ""
                        text: secao.modelData.titulo || ""
                        enabled: false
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
                        id: linhas
                        model: secao.modelData.itens
                        delegate: ItemDeMenu {
                            id: entrada
                            required property var modelData
                            objectName: modelData.chave || ("menu-" + modelData.valor)
                            width: secao.width
                            implicitHeight: popupDoMenu.largo ? 36 : 46
                            leftPadding: 10
                            rightPadding: 14
                            focusPolicy: Qt.StrongFocus
                            enabled: modelData.desligado !== true
                            opacity: enabled ? 1 : 0.5
                            Accessible.name: modelData.rotulo || ""
                            Accessible.role: Accessible.MenuItem
                            Accessible.checkable: modelData.marcado !== undefined
                            Accessible.checked: modelData.marcado === true
                            Accessible.onPressAction: entrada.clicked()
                            Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
                            Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
                            background: Rectangle {
                                radius: 6
                                color: entrada.down ? Tema.foco : (entrada.hovered || entrada.visualFocus) ? Tema.pairar : "transparent"
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                // An icon of the program's set by name, or a short sign.
                                Item {
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 16
                                    visible: entrada.modelData.marcado === true || ConjuntoDeIcones.tem(entrada.modelData.icone || "")
                                    Icone {
                                        anchors.centerIn: parent
                                        nome: entrada.modelData.marcado === true ? "marca" : (entrada.modelData.icone || "")
                                        cor: entrada.modelData.perigo ? Tema.erro : Tema.sobreSuperficieVariante
                                        lado: 16
                                    }
                                }
                                Label {
                                    Layout.preferredWidth: 20
                                    visible: entrada.modelData.marcado !== true && !ConjuntoDeIcones.tem(entrada.modelData.icone || "")
                                    text: entrada.modelData.icone || ""
                                    color: entrada.modelData.perigo ? Tema.erro : Tema.sobreSuperficieVariante
                                    font.pixelSize: Tema.tamanho(15)
                                    horizontalAlignment: Text.AlignHCenter
                                    Accessible.ignored: true
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: entrada.modelData.rotulo || ""
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    color: entrada.modelData.perigo ? Tema.erro : Tema.sobreSuperficie
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(13.5)
                                    Accessible.ignored: true
                                }
                            }
                            onClicked: {
                                const v = modelData.valor
                                popupDoMenu.close()
                                popupDoMenu.escolhido(v)
                            }
                        }
                    }
                }
            }
        }
    }
}
