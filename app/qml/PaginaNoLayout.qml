import QtQuick
import QtQuick.Controls
import Vexora

// Pages opened inside the layout (settings, problem report, usage, update);
// each one's content comes with its own screens.
Rectangle {
    id: pagina
    objectName: "PaginaNoLayout"
    property string chave: ""
    color: Tema.fundo
    readonly property var titulos: ({
        "ajustes": "Ajustes", "relatar": "Relatar problema", "uso": "Uso e limites", "atualizacao": "Atualização"
    })
    Text {
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: vexora.t(pagina.titulos[pagina.chave] || "")
        color: Tema.sobreSuperficie
        font { family: Tema.familia; pixelSize: Tema.tamanho(17); weight: Font.Bold; letterSpacing: -0.1 }
    }
    ToolButton {
        anchors { right: parent.right; top: parent.top; margins: 16 }
        text: "✕"
        onClicked: vexora.fecharPagina()
    }
}
