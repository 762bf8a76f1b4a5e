import QtQuick

// A menu or dialog built the first time it is asked for, then kept: most of
// a screen's popups are never opened. `popup()` builds it and hands it out.
Loader {
    active: false
    function popup() {
        active = true
        return item
    }
}
