import QtQuick
import Vexora.Comum

// The provider brand mark: a tinted square with the brand's sign.
Rectangle {
    id: marca
    property string nome: "generico"
    property real tamanho: 18
    readonly property var cores: ({
        "anthropic": Tema.escuro ? "#E89573" : "#D97757",
        "gemini": Tema.escuro ? "#B9A7E4" : "#8E75B2",
        "meta": Tema.escuro ? "#72A7FF" : "#0467DF",
        "qwen": "#6950EF", "mistral": "#FA520F", "deepseek": "#5786FE",
        "openai": Tema.sobreSuperficie, "copilot": Tema.sobreSuperficie,
        "ollama": Tema.sobreSuperficie, "openrouter": Tema.sobreSuperficie
    })
    // A brand drawn by an icon of the set; the others by their initial.
    readonly property var icones: ({
        "vexora": "brilho", "ollama": "maquina", "openrouter": "rede", "generico": "nuvem"
    })
    readonly property var sinais: ({
        "openai": "O", "anthropic": "A", "gemini": "G", "copilot": "C",
        "meta": "∞", "qwen": "Q", "mistral": "M", "deepseek": "D"
    })
    readonly property string icone: sinais[nome] !== undefined ? "" : (icones[nome] || "nuvem")
    readonly property color cor: cores[nome] !== undefined ? cores[nome] : Tema.primaria
    objectName: "marcaDoProvedor"
    width: tamanho
    height: tamanho
    radius: tamanho * 0.32
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.11)
    Text {
        anchors.centerIn: parent
        visible: marca.icone === ""
        text: marca.sinais[marca.nome] || ""
        color: marca.cor
        font.pixelSize: Math.max(1, Math.round(marca.tamanho * 0.62))
        font.bold: true
    }
    Icone {
        anchors.centerIn: parent
        nome: marca.icone
        cor: marca.cor
        lado: Math.max(1, Math.round(marca.tamanho * 0.7))
    }
    Accessible.role: Accessible.Graphic
    Accessible.name: nome
}
