import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// One paragraph or heading of an answer: rich text built from the parsed
// spans, selectable; links go to the link handling, never to the toolkit.
TextEdit {
    id: texto
    property var blocos
    property int indice: 0
    property string conversaId
    property string htmlDoBloco
    property string plano
    property string realcado
    objectName: "textoMd"
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.RichText
    color: Tema.sobreSuperficie
    selectionColor: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.3)
    text: realcado.length > 0 ? realcado : htmlDoBloco
    Accessible.role: Accessible.StaticText
    Accessible.name: plano
    onLinkHovered: function(link) {
        // The subtle style underlines only the link under the pointer.
        realcado = link.length > 0
            ? htmlDoBloco.replace('href="' + link + '" style="text-decoration:none',
                                  'href="' + link + '" style="text-decoration:underline')
            : ""
    }
    onLinkActivated: function(link) {
        if (!link.startsWith("vx:")) return
        const l = blocos.link(indice, parseInt(link.substring(3)))
        if (l.alvo !== undefined) ServicosDaMensagem.abrirLink(l.alvo, conversaId, l.rotulo)
    }
    HoverHandler {
        cursorShape: texto.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
