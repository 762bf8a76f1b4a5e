pragma Singleton
import QtQuick

// The work cards' icons, by their Material names: `nome` gives the icon of
// the program's set; `de` the older glyphs, still read by the task panel.
QtObject {
    readonly property var glifos: ({
        "hub": "\u25C8", "terminal": "\u2328", "image": "\u25A8", "travel_explore": "\u2315",
        "description": "\u2261", "edit_note": "\u270E", "table_chart": "\u25A6", "article": "\u2630",
        "slideshow": "\u25B7", "folder": "\u25AD", "delete_outline": "\u232B", "fact_check": "\u2611",
        "auto_awesome": "\u2726", "lightbulb_outline": "\u263C", "error_outline": "!", "task_alt": "\u2714",
        "pause_circle_outline": "\u2016", "redo": "\u21B7", "undo": "\u21B6", "block": "\u2298",
        "checklist": "\u2637", "check_circle": "\u25C9", "check_circle_outline": "\u2713", "cancel": "\u2715",
        "help_outline": "?", "circle": "\u25CB", "radio_button_off": "\u25CB", "play_circle_outline": "\u25B7",
        "shield": "\u25C7", "alt_route": "\u21C4", "bookmark_added": "\u2691", "restore_page": "\u21BA",
        "folder_open": "\u25AD", "keyboard_arrow_up": "\u2303", "keyboard_arrow_down": "\u2304",
        "expand_less": "\u25B4", "expand_more": "\u25BE", "open_in_new": "\u2197", "pending": "\u25F7",
        "route": "\u27A4", "play_arrow": "\u25B6", "pause": "\u2016", "edit": "\u270E", "close": "\u2715",
        "folder_copy": "\u2750", "preview": "\u25A3", "open_in_browser": "\u2197"
    })
    function de(nome: string): string { return glifos[nome] || "" }
    // The same names as icons of the program's set.
    readonly property var nomes: ({
        "hub": "hub", "terminal": "terminal", "image": "imagem", "travel_explore": "busca",
        "description": "arquivo", "edit_note": "lapis", "table_chart": "grafico", "article": "arquivo",
        "slideshow": "reproduzir", "folder": "pasta", "delete_outline": "lixeira", "fact_check": "caixaMarcada",
        "auto_awesome": "brilho", "lightbulb_outline": "temaClaro", "error_outline": "aviso", "task_alt": "certo",
        "pause_circle_outline": "pausa", "redo": "refazer", "undo": "desfazer", "block": "bloqueio",
        "checklist": "tarefas", "check_circle": "certo", "check_circle_outline": "certo", "cancel": "fechar",
        "help_outline": "ajuda", "circle": "circulo", "radio_button_off": "circulo", "play_circle_outline": "reproduzir",
        "shield": "escudo", "alt_route": "rede", "bookmark_added": "fixar", "restore_page": "desfazer",
        "folder_open": "pasta", "keyboard_arrow_up": "acima", "keyboard_arrow_down": "abaixo", "expand_less": "acima",
        "expand_more": "abaixo", "open_in_new": "abrirFora", "pending": "relogio", "route": "alvo",
        "play_arrow": "reproduzir", "pause": "pausa", "edit": "lapis", "close": "fechar",
        "folder_copy": "copiar", "preview": "janela", "open_in_browser": "navegador"
    })
    function nome(material: string): string { return nomes[material] || "" }
}
