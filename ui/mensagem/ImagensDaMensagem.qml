import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// The pictures of a message in wrapping rows, each over its storage label
// when it lives in the account's cloud.
Flow {
    id: raiz
    property var imagens: []
    property bool doUsuario: false
    objectName: "imagensDaMensagem"
    spacing: 6
    layoutDirection: doUsuario ? Qt.RightToLeft : Qt.LeftToRight
    Repeater {
        model: raiz.imagens
        delegate: Column {
            required property var modelData
            required property int index
            spacing: 3
            ImagemDaConversa {
                fontes: raiz.imagens.map(i => i.caminho)
                indice: index
                mime: modelData.mime
                sensiveis: raiz.imagens.map(i => i.sensivel === true)
            }
            Text {
                visible: modelData.naNuvem === true
                text: "\u2601 " + ServicosDaMensagem.t("Salvo na sua nuvem")
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.9)
                Accessible.role: Accessible.StaticText
                Accessible.name: ServicosDaMensagem.t("Salvo na sua nuvem")
            }
        }
    }
}
