import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// One stretch of an answer's text (`_RespostaTransmitida`): the settled
// pieces, each parsed once, then the moving tail.
Item {
    id: raiz
    property alias fonte: estado.fonte
    property alias linha: estado.linha
    property alias transmitindo: estado.transmitindo
    property alias identidade: estado.identidade
    property alias compacta: estado.compacta
    property alias linksEmEtiqueta: estado.linksEmEtiqueta
    property alias ocorrenciasAnteriores: estado.ocorrenciasAnteriores
    property string conversaId
    property var mensagem
    property alias fontes: estado.fontes
    readonly property alias estado: estado
    objectName: "respostaTransmitida"
    implicitHeight: estado.mostrado ? coluna.implicitHeight : 1
    opacity: estado.mostrado ? 1 : 0
    // Only a streaming answer fades in as its first words come: a finished
    // one (a reopened conversation, the final text taking over from the
    // stream) shows at once instead of blinking.
    Behavior on opacity { enabled: estado.transmitindo; NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    RespostaTransmitida {
        id: estado
        escuro: Tema.escuro
        onTransmitindoChanged: raiz.medirFaixa()
    }

    // While the answer streams it grows far past the window; the pieces
    // outside the band the list shows (with a window's height to spare on
    // each side) keep only their place and size: once laid out, their blocks
    // leave the scene until they come near again. A finished answer draws
    // every piece.
    property Item lista: null
    property real faixaTopo: -Infinity
    property real faixaFim: Infinity
    // Of the pieces kept, only those in or next to the window are drawn:
    // the renderer handles every drawn glyph on every frame, in sight or not.
    property real vistaTopo: -Infinity
    property real vistaFim: Infinity
    function medirFaixa() {
        if (!estado.transmitindo) {
            faixaTopo = -Infinity
            faixaFim = Infinity
            vistaTopo = -Infinity
            vistaFim = Infinity
            return
        }
        if (!lista)
            for (let p = raiz.parent; p; p = p.parent)
                if (p.contentY !== undefined && p.flicking !== undefined) {
                    lista = p
                    break
                }
        if (!lista)
            return
        // In steps of half a window, so that following the end as it grows
        // does not re-test every piece on every frame.
        const passo = Math.max(1, lista.height / 2)
        const topo = lista.mapToItem(coluna, 0, 0).y
        faixaTopo = Math.floor((topo - lista.height) / passo) * passo
        faixaFim = Math.ceil((topo + 2 * lista.height) / passo) * passo
        const quarto = passo / 2
        vistaTopo = Math.floor((topo - quarto) / quarto) * quarto
        vistaFim = Math.ceil((topo + lista.height + quarto) / quarto) * quarto
    }
    Connections {
        target: raiz.lista
        function onContentYChanged() { raiz.medirFaixa() }
        function onContentHeightChanged() { raiz.medirFaixa() }
        function onHeightChanged() { raiz.medirFaixa() }
    }
    onHeightChanged: medirFaixa()

    Column {
        id: coluna
        width: raiz.width
        spacing: estado.compacta ? 4 : 6
        Repeater {
            model: estado.pedacos
            delegate: Item {
                id: pedaco
                required property var model
                objectName: "pedaco-" + model.chave
                width: coluna.width
                readonly property bool naFaixa: y + height >= raiz.faixaTopo && y <= raiz.faixaFim
                // The height its blocks were last laid out at, kept while
                // they are unloaded or not laid out yet.
                property real altura: 0
                readonly property bool medido: altura > 0 && !model.blocos.ocupado
                height: altura
                readonly property bool aVista: naFaixa && y + height >= raiz.vistaTopo && y <= raiz.vistaFim
                opacity: aVista ? 1 : 0
                Loader {
                    id: blocosDoPedaco
                    width: parent.width
                    active: pedaco.naFaixa || !pedaco.medido
                    sourceComponent: BlocosMarkdown {
                        width: pedaco.width
                        blocos: pedaco.model.blocos
                        conversaId: raiz.conversaId
                        compacta: estado.compacta
                        mensagem: raiz.mensagem
                        fontes: estado.fontes
                        onHeightChanged: if (height > 0) pedaco.altura = height
                        Component.onCompleted: if (height > 0) pedaco.altura = height
                    }
                }
            }
        }
        Loader {
            active: estado.bibliografia.length > 0
            visible: active
            width: coluna.width
            sourceComponent: BibliografiaTextual { width: coluna.width; fontes: estado.bibliografia }
        }
    }
}
