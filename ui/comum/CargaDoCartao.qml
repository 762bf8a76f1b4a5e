import QtQuick

// One cell of a personalisation grid: the card its list builds, with the
// entry it shows as `dados`.
Loader {
    property var dados: null
}
