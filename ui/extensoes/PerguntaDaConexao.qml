import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// A question a connection flow puts to the person: answered once, as it
// closes, with `resposta` (null when closed without a choice).
DialogoVexora {
    id: d
    property HabilidadesPageState estado: null
    property int vez: -1
    property var resposta: null
    // Called once the answer has gone, to forget what was typed.
    signal esquecer()
    parent: Overlay.overlay
    anchors.centerIn: parent
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    closePolicy: Popup.CloseOnEscape

    function abrirPergunta(v) {
        vez = v
        resposta = null
        open()
    }
    function responder(r) {
        resposta = r
        close()
    }
    onClosed: {
        const r = resposta
        const v = vez
        resposta = null
        vez = -1
        esquecer()
        if (v >= 0 && estado) estado.responder(v, r)
    }
}
