import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// The person's consent to count their local AI use in the statistics of
// their account: only counts leave the computer. It shows the stored value,
// read again after each write.
Item {
    id: linha
    objectName: "ia-local-contar-uso-linha"
    // Given by the settings tab that places it; without one the switch reads off.
    property PaginaDaIaLocal estado: null
    implicitWidth: 480
    implicitHeight: Math.max(52, textos.implicitHeight + 12)
    readonly property string titulo: Idioma.t("Contar o uso da IA local nas estatísticas do Vexora")
    readonly property string subtitulo: Idioma.t("Envia só quantidades (respostas e tokens) e o tipo de aparelho. Nunca o que você escreve nem o que a IA responde.")
    Column {
        id: textos
        anchors { left: parent.left; right: chave.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 2
        Label { width: parent.width; text: linha.titulo; wrapMode: Text.Wrap; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.Bold; Accessible.ignored: true }
        Label { width: parent.width; text: linha.subtitulo; wrapMode: Text.Wrap; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
    }
    Interruptor {
        id: chave
        objectName: "ia-local-contar-uso"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        checked: linha.estado ? linha.estado.contarUso : false
        enabled: linha.estado !== null
        Accessible.name: linha.titulo
        Accessible.description: linha.subtitulo
        onToggled: {
            if (!linha.estado) return
            linha.estado.definirContarUso(checked)
            checked = Qt.binding(() => linha.estado ? linha.estado.contarUso : false)
        }
    }
}
