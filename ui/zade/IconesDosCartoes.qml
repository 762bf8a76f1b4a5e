pragma Singleton
import QtQuick

// The work cards' icons, by their Material names, as glyphs of the system
// fonts.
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
}
