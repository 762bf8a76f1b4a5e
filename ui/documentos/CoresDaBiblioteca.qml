pragma Singleton
import QtQuick
import Vexora.Comum

// The library's accents: a kind's colour by the name its rules give
// ("primaria", "variante" or "#RRGGBB"), and the secondary accent of the
// origin and date chips.
QtObject {
    readonly property color secundaria: Tema.escuro ? "#BAC6EA" : "#545F71"
    function cor(nome: string): color {
        if (nome === "primaria") return Tema.primaria
        if (nome === "variante" || nome === "") return Tema.sobreSuperficieVariante
        return nome
    }
}
