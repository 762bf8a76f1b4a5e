pragma Singleton
import QtQuick
import Vexora.Comum
import Vexora.Zade

// The tasks panel's icons (the work cards' glyphs and a few of its own)
// and the colours its rules name.
QtObject {
    readonly property var glifos: ({
        "autorenew": "\u21BB", "stop": "\u25A0", "stop_circle": "\u25A3", "scope": "\u25CE",
        "token": "\u25C6", "person": "\u263A", "receipt": "\u2637", "send": "\u2191",
        "arrow_back": "\u2190", "broom": "\u2672", "chevron_right": "\u203A"
    })
    function icone(nome: string): string { return glifos[nome] || IconesDosCartoes.de(nome) }
    function cor(nome: string): color {
        switch (nome) {
        case "erro": return Tema.erro
        case "verde": return "#328465"
        case "ardosia": return "#64748B"
        case "primaria": return Tema.primaria
        case "ambar": return "#B45309"
        default: return Tema.sobreSuperficieVariante
        }
    }
}
