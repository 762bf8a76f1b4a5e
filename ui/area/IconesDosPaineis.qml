pragma Singleton
import QtQuick

// The glyph of each side-panel kind, shared by the panel header and its
// button in the conversation header.
QtObject {
    readonly property var glifos: ({
        "projeto": "\u25A3", "arquivo": "\u2261", "biblioteca": "\u25A7", "resumo": "\u2630",
        "terminal": ">_", "navegador": "\u25CE", "tarefas": "\u2611"
    })
    function de(nome: string): string { return glifos[nome] || "" }
}
