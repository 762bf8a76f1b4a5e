pragma Singleton
import QtQuick
import Vexora.Comum

// The five tones of the administration screens and their colours under the
// current theme.
QtObject {
    readonly property string brand: "brand"
    readonly property string success: "success"
    readonly property string warning: "warning"
    readonly property string danger: "danger"
    readonly property string neutral: "neutral"
    function adminToneColor(tom: string): color {
        if (tom === "brand") return Tema.primaria
        if (tom === "success") return "#159568"
        if (tom === "warning") return "#D47B12"
        if (tom === "danger") return Tema.erro
        return Tema.sobreSuperficieVariante
    }
}
