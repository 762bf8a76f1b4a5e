pragma Singleton
import QtQuick

// The icon of each side-panel kind, shared by the panel header and its
// button in the conversation header: a name of the program's icon set.
QtObject {
    readonly property var icones: ({
        "projeto": "pasta", "arquivo": "arquivo", "biblioteca": "biblioteca", "resumo": "lista",
        "terminal": "terminal", "navegador": "navegador", "tarefas": "tarefas"
    })
    function de(nome: string): string { return icones[nome] || "" }
}
