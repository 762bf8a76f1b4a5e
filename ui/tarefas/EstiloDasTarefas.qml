pragma Singleton
import QtQuick
import Vexora.Comum
import Vexora.Zade

// The tasks panel's icons by the names its rules give (the work cards' and
// a few of its own), as icons of the program's set, and the colours its
// rules name.
QtObject {
    readonly property var nomes: ({
        "autorenew": "atualizar", "stop": "parar", "stop_circle": "parar", "scope": "alvo",
        "token": "etiqueta", "person": "pessoa", "receipt": "recibo", "arrow_back": "voltar"
    })
    function icone(nome: string): string { return nomes[nome] || IconesDosCartoes.nome(nome) }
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
