import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// Which MCP servers this conversation uses; a press opens its picker.
PastilhaDoCompositor {
    id: pastilha
    objectName: "pastilha-mcp"
    property ZadePageState estado
    property bool compacto: false
    readonly property var mcp: estado ? estado.mcp : ({})
    visible: mcp.mostrar === true
    icone: "tomada"
    cor: "#0F766E"
    ligada: mcp.ligado === true
    cravada: mcp.cravado === true
    rotulo: !compacto && mcp.ligado === true ? "MCP" : ""
    dica: mcp.dica || ""
    temAcao: true
    onAcionada: (seletor.popup() as Popup).open()
    SobDemanda {
        id: seletor
        sourceComponent: Component {
            SeletorMcpDaConversaPopup {
                parent: pastilha
                y: -height - 6
                conversaId: pastilha.estado ? pastilha.estado.conversaId : ""
                onAviso: (texto) => pastilha.estado.aviso(texto, true, false)
            }
        }
    }
}
