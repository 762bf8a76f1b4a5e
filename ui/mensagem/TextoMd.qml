import QtQuick
import QtQuick.Controls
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
    // The message's sources (maps), for the citation chips' cards.
    property var fontes: []
    objectName: "textoMd"
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.RichText
    color: Tema.sobreSuperficie
    selectionColor: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.3)
    // A formula drawn after the text was laid out lays it out again.
    readonly property bool comFormula: htmlDoBloco.indexOf("image://formula/") >= 0
    text: (realcado.length > 0 ? realcado : htmlDoBloco) + (comFormula ? "<!--" + FormulasProntas.versao + "-->" : "")
    Accessible.role: Accessible.StaticText
    Accessible.name: plano
    onLinkHovered: function(link) {
        // The subtle style underlines only the link under the pointer.
        realcado = link.length > 0 && !ehCitacao(link)
            ? htmlDoBloco.replace('href="' + link + '" style="text-decoration:none',
                                  'href="' + link + '" style="text-decoration:underline')
            : ""
        previaPendente = ""
        esperaDaPrevia.stop()
        if (previaSob.item) previaSob.item.close()
        if (link.length === 0 || ehCitacao(link) || !link.startsWith("vx:")) return
        const l = blocos.link(indice, parseInt(link.substring(3)))
        if (!l.alvo || !ServicosDaMensagem.ehEnderecoWeb(l.alvo)) return
        previaPendente = l.alvo
        rotuloDaPrevia = l.rotulo
        esperaDaPrevia.restart()
    }
    // A web link's preview card, once the pointer rests on it for 350 ms;
    // built only then, so nothing is asked of the service before.
    property string previaPendente
    property string rotuloDaPrevia
    property point ponteiro
    Timer {
        id: esperaDaPrevia
        interval: 350
        onTriggered: {
            if (texto.previaPendente.length === 0) return
            const p = previaSob.popup()
            const pos = texto.positionAt(texto.ponteiro.x, texto.ponteiro.y)
            const r = texto.positionToRectangle(pos)
            p.endereco = texto.previaPendente
            p.rotulo = texto.rotuloDaPrevia
            p.x = Math.max(0, Math.min(texto.ponteiro.x - 150, texto.width - 300))
            // Above the link, 14 px away, as the card grows while it loads;
            // below it when the window has no room above.
            p.y = Qt.binding(function() {
                const acima = r.y - 14 - p.implicitHeight
                return texto.mapToItem(null, 0, acima).y >= 0 ? acima : r.y + r.height + 14
            })
            p.open()
        }
    }
    SobDemanda {
        id: previaSob
        sourceComponent: Component {
            Popup {
                id: previa
                property string endereco
                property string rotulo
                objectName: "previaAoPassar"
                padding: 0
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                Timer { running: previa.opened; interval: 8000; onTriggered: previa.close() }
                background: Rectangle {
                    radius: 12
                    color: Tema.superficieAlta
                    border.color: Tema.contornoVariante
                    Rectangle { z: -1; x: 0; y: 6; width: parent.width; height: parent.height; radius: 12; color: Qt.rgba(0, 0, 0, 0.2) }
                }
                contentItem: CartaoPreviaDeLink { endereco: previa.endereco; rotulo: previa.rotulo }
            }
        }
    }
    onLinkActivated: function(link) {
        if (!link.startsWith("vx:")) return
        const l = blocos.link(indice, parseInt(link.substring(3)))
        if (l.citacao > 0) return  // the chip over it takes the press
        if (l.alvo !== undefined) ServicosDaMensagem.abrirLink(l.alvo, conversaId, l.rotulo)
    }
    function ehCitacao(link) {
        if (!link.startsWith("vx:") || !blocos) return false
        return blocos.link(indice, parseInt(link.substring(3))).citacao > 0
    }
    HoverHandler {
        cursorShape: texto.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        onPointChanged: texto.ponteiro = point.position
    }

    // Each citation chip of the text gets a button over it: the pointer, a
    // press, Tab and a screen reader reach it as a control of its own.
    readonly property var citacoes: blocos && htmlDoBloco.indexOf("image://icone/navegador/") >= 0 ? blocos.citacoes(indice) : []
    function fonteDe(n) { return n >= 1 && n <= fontes.length ? fontes[n - 1] : ({}) }
    // Where the k-th chip stands in the laid-out text: its globe is an
    // image (one object character) between two no-break spaces, then its
    // label; a reference's icon before it is told apart by the label.
    function caixaDoChip(k) {
        const t = getText(0, length)
        let pos = 0
        let r = Qt.rect(0, 0, 0, 0)
        for (let i = 0; i <= k; ++i) {
            const f = fonteDe(citacoes[i].citacao)
            const antes = t.indexOf("\u00A0\uFFFC\u00A0" + (f.rotuloCurto || "") + "\u00A0", pos)
            if (antes < 0) return r
            const achado = antes + 1
            const fim = achado + 2 + (f.rotuloCurto || "").length
            if (i === k) {
                const a = positionToRectangle(Math.max(0, achado - 1))
                const b = positionToRectangle(Math.min(length, fim + 1))
                const w = b.y === a.y ? b.x - a.x : width - a.x
                r = Qt.rect(a.x, a.y, Math.max(16, w), a.height)
            }
            pos = fim
        }
        return r
    }
    SobDemanda { id: cartaoSob; sourceComponent: CartaoDeCitacao {} }
    // Made only for a text with chips: most paragraphs have none.
    Loader {
        active: texto.citacoes.length > 0
        sourceComponent: Item {
            Repeater {
                model: texto.citacoes
                delegate: AbstractButton {
                    id: chip
                    required property var modelData
                    required property int index
                    readonly property var fonte: texto.fonteDe(modelData.citacao)
                    readonly property rect caixa: texto.length >= 0 && texto.width > 0 && texto.contentHeight > 0 ? texto.caixaDoChip(index) : Qt.rect(0, 0, 0, 0)
                    objectName: "citacao-" + modelData.citacao
                    x: caixa.x
                    y: caixa.y
                    width: caixa.width
                    height: caixa.height
                    hoverEnabled: true
                    background: null
                    onHoveredChanged: {
                        if (hovered) mostrar()
                        else if (cartaoSob.item) cartaoSob.item.agendarFechamento()
                    }
                    onClicked: mostrar()
                    function mostrar() {
                        const c = cartaoSob.popup()
                        c.mostrar(chip.fonte, chip, 0, chip.height + 5)
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    Accessible.role: Accessible.Link
                    Accessible.name: (fonte.rotulo || "") + ": " + (fonte.titulo || "")
                    Accessible.onPressAction: mostrar()
                }
            }
        }
    }
}
