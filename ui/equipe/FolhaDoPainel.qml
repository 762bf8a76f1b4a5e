import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Equipe

// The conversation panel as a bottom sheet, 0.86 of the window's height,
// with a drag handle and no header: dragged down, Escape or a press outside
// closes it. `saiu` when the person left the conversation from it.
Popup {
    id: folha
    property alias sala: painel.sala
    property alias estadoDaSala: painel.estadoDaSala
    property alias perguntas: painel.perguntas
    signal acao(string nome)
    signal aviso(string texto)
    signal mudou()
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 360
    height: parent ? parent.height * 0.86 : 600
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 14
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: folha; nome: painel.titulo }
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        border.color: Tema.contornoVariante
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: parent.radius; color: parent.color }
        Rectangle {
            objectName: "painel-folha-alca"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            width: 36
            height: 4
            radius: 2
            color: Tema.contornoVariante
            Accessible.ignored: true
        }
        DragHandler {
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onActiveChanged: if (!active && translation.y > 60) folha.close()
        }
    }
    onOpened: painel.forceActiveFocus()
    contentItem: PainelDaConversa { // qmllint disable deferred-property-id
        id: painel
        objectName: "equipe-perfil"
        onAcao: (nome) => folha.acao(nome)
        onAviso: (texto) => folha.aviso(texto)
        onMudou: folha.mudou()
    }
}
