import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Ssh

// A panel of these screens: a dialog of the asked size on a wide window, a
// sheet along the bottom on a narrow one. It answers its request once, as it
// closes, and goes.
DialogoVexora {
    id: painel
    property int pedido: 0
    property int larguraPedida: 480
    property int alturaPedida: 520
    // What closing answers; undefined: nothing.
    property var resposta: undefined
    readonly property bool estreito: parent ? parent.width < 600 : false
    parent: Overlay.overlay
    width: estreito ? (parent ? parent.width : 0) : Math.min(larguraPedida, (parent ? parent.width : 0) - 32)
    height: Math.min(alturaPedida, (parent ? parent.height : 0) - (estreito ? 0 : 32))
    x: estreito ? 0 : ((parent ? parent.width : 0) - width) / 2
    y: estreito ? (parent ? parent.height : 0) - height : ((parent ? parent.height : 0) - height) / 2
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function responder(valor) {
        resposta = valor
        close()
    }
    onClosed: {
        TelasDoSsh.responder(pedido, resposta)
        painel.destroy()
    }
    // Answered elsewhere (the state's own answer, or the host gone).
    Connections {
        target: TelasDoSsh
        function onRespondido(p) { if (p === painel.pedido && painel.opened) painel.close() }
    }
}
