pragma Singleton
import QtQuick

// The rail's and the account menus' icons as glyphs this machine's fonts
// draw, by name.
QtObject {
    readonly property var glifos: ({
        "inicio": "\u2302", "biblioteca": "\u274F", "tarefas": "\u25F7", "conexoes": "\u25A4",
        "personalizar": "\u2726", "iaLocal": "\u25A3", "equipe": "\u2687", "mensagens": "\u2709",
        "ajustes": "\u2699", "pessoa": "\u263A", "uso": "\u25A5", "ajuda": "?", "sair": "\u238B",
        "escudo": "\u2617", "cracha": "\u272A", "fita": "\u265B", "raio": "\u26A1", "estrela": "\u2605",
        "frasco": "\u2697", "etiqueta": "\u25C8", "grafico": "\u25D4", "ingresso": "\u25EA",
        "painel": "\u25A6", "robo": "\u269B", "recibo": "\u25A7", "abrirFora": "\u2B08",
        "fotos": "\u25A8", "extensao": "\u271A", "sino": "\u2690", "sinoAtivo": "\u2691",
        "agenda": "\u25F7", "acima": "\u25B4", "abaixo": "\u25BE"
    })
    function de(nome: string): string { return glifos[nome] || "" }
}
