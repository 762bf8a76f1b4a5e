import QtQuick

// A drag handle along an edge: every drag update reports its movement along
// the handle's axis (down and right are positive).
MouseArea {
    id: puxador
    property bool vertical: false
    signal arrastar(real distancia)
    property point _ultimo
    implicitWidth: vertical ? 0 : 6
    implicitHeight: vertical ? 6 : 0
    hoverEnabled: true
    cursorShape: vertical ? Qt.SizeVerCursor : Qt.SizeHorCursor
    preventStealing: true
    onPressed: (m) => _ultimo = mapToItem(null, m.x, m.y)
    onPositionChanged: (m) => {
        if (!pressed) return
        const agora = mapToItem(null, m.x, m.y)
        const d = vertical ? agora.y - _ultimo.y : agora.x - _ultimo.x
        _ultimo = agora
        if (d !== 0) arrastar(d)
    }
}
