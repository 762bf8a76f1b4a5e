import QtQuick

// The conversation column: full width (12 px left, 22 px right) for the
// "full" layout, otherwise a centred box of 980 px.
Item {
    id: raiz
    property string layout: "boxed"
    default property alias conteudo: coluna.data
    readonly property bool larguraTotal: layout === "full"
    objectName: larguraTotal ? "conversa-largura-total" : "conversa-em-caixa"
    Item {
        id: coluna
        x: raiz.larguraTotal ? 12 : Math.max(0, (raiz.width - width) / 2)
        width: raiz.larguraTotal ? raiz.width - 34 : Math.min(raiz.width, 980)
        height: raiz.height
    }
}
