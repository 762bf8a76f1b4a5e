import QtQuick
import QtQuick.Controls
import Vexora.Comum
import QtQuick.Layouts

// The scroll frame of an account screen's tab: a centred column at most
// `larguraMaxima` wide, its side margins by the window's width, and a pull
// past the top that asks for a reload.
Flickable {
    id: rolagem
    property bool largo: false
    property real larguraMaxima: 920
    default property alias conteudo: coluna.data
    signal atualizar()
    clip: true
    contentWidth: width
    contentHeight: coluna.implicitHeight + 48
    boundsBehavior: Flickable.DragOverBounds
    ScrollBar.vertical: BarraDeRolagem {}
    onDragEnded: if (contentY < -70) rolagem.atualizar()
    ColumnLayout {
        id: coluna
        width: Math.min(rolagem.width, rolagem.larguraMaxima) - 2 * (rolagem.largo ? 28 : 16)
        x: (rolagem.width - width) / 2
        y: 16
        spacing: 10
    }
}
