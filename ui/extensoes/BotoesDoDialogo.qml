import QtQuick
import QtQuick.Controls

// The buttons at a dialog's foot, as far from its edges as its content.
DialogButtonBox {
    leftPadding: 20
    rightPadding: 20
    bottomPadding: 16
    background: Rectangle { color: "transparent" }
}
