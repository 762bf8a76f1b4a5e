pragma Singleton
import QtQuick

// Colours, type and spacing of every screen, light and dark. The root view
// sets escuro and escala from the person's appearance.
QtObject {
    property bool escuro: false
    property real escala: 1.0

    readonly property color semente: "#2563EB"
    readonly property color primaria: escuro ? "#8AB4FF" : "#2563EB"
    readonly property color sobrePrimaria: escuro ? "#0B1B3F" : "#FFFFFF"
    readonly property color fundo: escuro ? "#0E1117" : "#F7F8FB"
    readonly property color barraDoApp: escuro ? "#0E1117" : "#FFFFFF"
    readonly property color superficie: escuro ? "#171B23" : "#FFFFFF"
    readonly property color superficieAlta: escuro ? "#222836" : "#EEF1F6"
    readonly property color sobreSuperficie: escuro ? "#E3E6ED" : "#181C25"
    readonly property color sobreSuperficieVariante: escuro ? "#A9B0BE" : "#5A6272"
    readonly property color contornoVariante: escuro ? "#2E3440" : "#D9DDE6"
    readonly property color erro: escuro ? "#FFB4AB" : "#BA1A1A"
    readonly property color sobreErro: escuro ? "#690005" : "#FFFFFF"
    // Amber: kept, needs a look (not an error).
    readonly property color aviso: escuro ? "#FBBF24" : "#B45309"
    readonly property color fundoQuebrado: "#0E1117"
    readonly property color vermelhoClaro: "#FF8A80"
    readonly property color paginaClara: "#F7F8FB"
    // Dims the window under a modal dialog: dark enough to read in both themes.
    readonly property color veu: escuro ? Qt.rgba(0, 0, 0, 0.62) : Qt.rgba(0.06, 0.09, 0.16, 0.42)
    readonly property color pairar: Qt.rgba(primaria.r, primaria.g, primaria.b, 0.06)
    readonly property color foco: Qt.rgba(primaria.r, primaria.g, primaria.b, 0.16)
    // Selected text keeps its own colour over this, in both themes.
    readonly property color selecao: Qt.rgba(primaria.r, primaria.g, primaria.b, escuro ? 0.42 : 0.28)

    readonly property string familia: {
        const prefer = ["Segoe UI", "Inter", "Noto Sans", "Roboto"]
        const todas = Qt.fontFamilies()
        for (let i = 0; i < prefer.length; ++i)
            if (todas.indexOf(prefer[i]) >= 0) return prefer[i]
        return Qt.application.font.family
    }
    readonly property string mono: "monospace"

    // Pixel sizes are whole numbers: a size such as 12.5 is rounded after
    // the person's text scale is applied.
    function tamanho(px: real): int { return Math.round(px * escala) }

    readonly property int raioDoCampo: 14
    readonly property int raioDoCartao: 14
    readonly property int raioDoDialogo: 18
    readonly property int raioDaBarra: 16
    readonly property int raioDoBotao: 12
    readonly property int espaco: 8
    readonly property int espacoGrande: 16
    readonly property int icone: 20

    // The controls every screen shares (ui/comum): one size and one set of
    // colours for each, in both themes.
    readonly property int alturaDoCampo: 38
    readonly property int margemDoCampo: 12
    readonly property color fundoDoCampo: escuro ? "#11151C" : "#FFFFFF"
    readonly property color bordaDoCampo: escuro ? "#3A4252" : "#C9CFDA"
    readonly property color textoDeExemplo: escuro ? "#8F97A6" : "#6B7382"
    readonly property int larguraDoInterruptor: 40
    readonly property int alturaDoInterruptor: 22
    readonly property int pinoDoInterruptor: 16
    readonly property color trilhoDesligado: escuro ? "#3A4252" : "#C9CFDA"
    readonly property color pino: "#FFFFFF"
    readonly property int caixaDeMarcar: 18
    readonly property int raioDaCaixa: 5
    readonly property int alturaDoDeslizante: 4
    readonly property int pinoDoDeslizante: 16
}
