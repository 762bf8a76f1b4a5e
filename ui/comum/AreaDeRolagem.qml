import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// A scrolling area with the program's scroll bars (BarraDeRolagem) laid
// over its edges, as the toolkit's own area lays its bars.
T.ScrollView {
    id: area
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)

    ScrollBar.vertical: BarraDeRolagem {
        parent: area
        x: area.mirrored ? 0 : area.width - width
        y: area.topPadding
        height: area.availableHeight
        active: area.ScrollBar.horizontal.active
    }
    ScrollBar.horizontal: BarraDeRolagem {
        parent: area
        x: area.leftPadding
        y: area.height - height
        width: area.availableWidth
        active: area.ScrollBar.vertical.active
    }
}
