import QtQuick

// A row's tint (selected, pinned, hovered). The list lays every tint on one
// layer under all of its rows: drawn between the rows, a tint kept each text
// of a row from sharing a draw with the same text of the next row (texts
// share one only when nothing drawn between them overlaps), about a hundred
// draws more on a screen of pinned rows. Without a layer it stays in its row.
Rectangle {
    property Item linha: null
    property Item camada: null
    readonly property bool _naCamada: camada !== null && linha !== null && linha.parent !== null
    // The row is a list delegate's item, at the delegate's origin.
    parent: _naCamada ? camada : linha
    x: _naCamada ? linha.parent.x + linha.x : 0
    y: _naCamada ? linha.parent.y + linha.y : 0
    z: -1
    width: linha ? linha.width : 0
    height: linha ? linha.height : 0
    visible: linha !== null && linha.visible
    opacity: _naCamada ? linha.opacity : 1
    radius: 6
}
