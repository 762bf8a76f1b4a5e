import QtQuick
import QtQuick.Templates as T

// A dialog's or sheet's name for screen readers. Qt 6.4 reads it from the
// popup's inner page, which neither a dialog's title nor the popup's own
// Accessible.name reaches.
Binding {
    property T.Popup popup
    property string nome
    target: popup && popup.contentItem ? popup.contentItem.parent : null
    property: "Accessible.name"
    value: nome
}
