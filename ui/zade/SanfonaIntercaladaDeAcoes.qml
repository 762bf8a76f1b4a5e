import QtQuick
import Vexora.Mensagem
import Vexora.Zade

// The tools of one block of an answer, in place between its passages. The
// message view gives the block, and its scope names the card's memory.
CartaoDeFerramentas {
    id: sanfona
    // What the message view's slot binds besides the block.
    property string escopo: ""
    objectName: "sanfona-intercalada"
    width: parent ? parent.width : 400
    function _lerEscopo() { chave = EscopoDaSanfona.de() || escopo }
    Component.onCompleted: _lerEscopo()
    onEscopoChanged: _lerEscopo()
}
