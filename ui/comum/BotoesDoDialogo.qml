import QtQuick

// The answers at a dialog's foot, the first one right-most (the main one),
// as far from the dialog's edges as its content; on a narrow window they
// wrap instead of leaving it.
Flow {
    layoutDirection: Qt.RightToLeft
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 20
    spacing: 8
}
