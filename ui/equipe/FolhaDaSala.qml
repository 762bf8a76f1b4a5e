import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A bottom sheet of the team screens: a drag handle, its content scrolling
// inside at most `fracao` of the window's height; dragged down, Escape or a
// press outside closes it.
Popup {
    id: folha
    // What a screen reader announces; each sheet names itself.
    property string nome: Idioma.t("Detalhes")
    property Component conteudo: null
    property real fracao: 0.8
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 360
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(implicitHeight, parent ? parent.height * fracao : 600)
    padding: 16
    topPadding: 8
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: folha; nome: folha.nome }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        border.color: Tema.contornoVariante
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: parent.radius; color: parent.color }
    }
    onOpened: corpo.forceActiveFocus()
    contentItem: Flickable { // qmllint disable deferred-property-id
        id: corpo
        implicitHeight: coluna.implicitHeight
        contentHeight: coluna.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: folha.nome
        ScrollBar.vertical: BarraDeRolagem {}
        property real _inicio: 0
        onDragStarted: _inicio = contentY
        onDragEnded: if (_inicio <= 0 && contentY < -60) folha.close()
        Column {
            id: coluna
            width: corpo.width
            spacing: 10
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: Tema.contornoVariante
                Accessible.ignored: true
            }
            Loader {
                width: parent.width
                sourceComponent: folha.conteudo
            }
        }
    }
}
