import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// One stretch of an answer's text (`_RespostaTransmitida`): the settled
// pieces, each parsed once, then the moving tail.
Item {
    id: raiz
    property alias texto: estado.texto
    property alias transmitindo: estado.transmitindo
    property alias identidade: estado.identidade
    property alias compacta: estado.compacta
    property alias linksEmEtiqueta: estado.linksEmEtiqueta
    property alias ocorrenciasAnteriores: estado.ocorrenciasAnteriores
    property string conversaId
    property var mensagem
    readonly property alias estado: estado
    objectName: "respostaTransmitida"
    implicitHeight: estado.mostrado ? coluna.implicitHeight : 1
    opacity: estado.mostrado ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    RespostaTransmitida {
        id: estado
        escuro: Tema.escuro
    }
    Column {
        id: coluna
        width: raiz.width
        spacing: estado.compacta ? 4 : 6
        Repeater {
            model: estado.pedacos
            delegate: BlocosMarkdown {
                required property var model
                objectName: "pedaco-" + model.chave
                width: coluna.width
                blocos: model.blocos
                conversaId: raiz.conversaId
                compacta: estado.compacta
                mensagem: raiz.mensagem
            }
        }
    }
}
