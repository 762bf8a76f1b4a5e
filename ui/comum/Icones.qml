pragma Singleton
import QtQuick

// The app's icons as glyphs of the system fonts, by name.
QtObject {
    readonly property var glifos: ({
        "busca": "\u2315", "buscaFechar": "\u2715", "organizar": "\u2630", "ocultar": "\u21E4",
        "lapis": "\u270E", "fixar": "\u2691", "pino": "\u2691", "pasta": "\u25AD",
        "pastaNova": "\u229E", "semPasta": "\u229F", "lixeira": "\u2716", "janela": "\u2750",
        "info": "\u2139", "mais": "\u22EF", "somar": "+", "aberto": "\u25BE", "fechado": "\u25B8",
        "codigo": "\u2328", "selo": "\u272A", "balao": "\u2709", "celular": "\u25AF",
        "raio": "\u26A1", "lista": "\u2261", "abas": "\u25EB", "expandir": "\u2304",
        "servidor": "\u25A4", "terminal": "\u2328", "aparelhos": "\u2302", "arrastar": "\u2630",
        "voltar": "\u2190", "avancar": "\u2192", "lateral": "\u25EB", "desfazer": "\u21B6",
        "refazer": "\u21B7", "recortar": "\u2702", "copiar": "\u2750", "colar": "\u25A4",
        "tudo": "\u25A3", "telaCheia": "\u2922", "fechar": "\u2715", "ajustes": "\u2699", "permissoes": "\u2298",
        "relatar": "\u2691", "temaClaro": "\u263C", "temaEscuro": "\u263E", "temaSistema": "\u25D0", "minimizar": "\u2013", "maximizar": "\u25A1", "restaurar": "\u2750",
        "baixar": "\u2913", "compartilhar": "\u21AA", "nuvemSubir": "\u21EA", "nuvemFora": "\u2298",
        "nuvem": "\u2601", "chave": "\u26B7", "escudo": "\u2617", "escudoFora": "\u26D4",
        "rede": "\u21C4", "subir": "\u2191", "computador": "\u25A3",
        "elo": "\u{1F517}", "arquivo": "\u{1F4C4}", "hub": "\u2B21", "pessoaMais": "\u{1F464}",
        "peca": "\u{1F9E9}", "brilho": "\u2728", "atualizar": "\u21BB", "sync": "\u21C5"
    })
    function de(nome) { return glifos[nome] || "" }
}
