pragma Singleton
import QtQuick

// The work cards' icons, by their Material names: `nome` gives the icon of
// the program's set.
QtObject {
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
