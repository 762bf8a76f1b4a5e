import QtQuick

// One row of the MCP list: the component its kind asks for, with the row's
// roles for it to read.
Loader {
    property var linha: null
}
