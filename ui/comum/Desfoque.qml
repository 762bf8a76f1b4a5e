import QtQuick

// A blurred copy of `fonte` in its place, for images kept hidden. The blur
// is built only while shown: its effect library costs several megabytes as
// soon as it loads, and most runs hide no image.
Loader {
    property Item fonte: null
    property real raio: 40
    property int amostras: 81
    property real desvio: 22
    active: visible
    // Resolved here: a plain name would be looked up beside the file using it.
    source: Qt.resolvedUrl("DesfoqueDoQuadro.qml")
}
