pragma Singleton
import QtQuick

// Stand-in for the shared theme until the common module lands.
QtObject {
    property bool escuro: false
    property real escala: 1.0

    readonly property color primaria: escuro ? "#8AB4FF" : "#2563EB"
    readonly property color sobrePrimaria: escuro ? "#0B1B3F" : "#FFFFFF"
    readonly property color fundo: escuro ? "#0E1117" : "#F7F8FB"
    readonly property color superficie: escuro ? "#171B23" : "#FFFFFF"
    readonly property color sobreSuperficie: escuro ? "#E3E6ED" : "#181C25"
    readonly property color sobreSuperficieVariante: escuro ? "#A9B0BE" : "#5A6272"
    readonly property color contornoVariante: escuro ? "#2E3440" : "#D9DDE6"
    readonly property color erro: escuro ? "#FFB4AB" : "#BA1A1A"
    readonly property color sobreErro: escuro ? "#690005" : "#FFFFFF"
    readonly property string familia: Qt.application.font.family
    readonly property string mono: "monospace"
    function tamanho(px) { return px * escala }
}
