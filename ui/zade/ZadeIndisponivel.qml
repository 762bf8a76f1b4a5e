import QtQuick

// Why the chat cannot go on now, with its single action; nothing at all
// when it can.
Item {
    id: faixa
    property var motivo: ({})
    signal resolver()
    readonly property bool temMotivo: motivo && motivo.titulo !== undefined
    objectName: temMotivo ? motivo.chave : "zade-disponivel"
    implicitHeight: temMotivo ? cartao.implicitHeight + 8 : 0
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

    EstadoDaSuperficie {
        id: cartao
        visible: faixa.temMotivo
        width: Math.min(faixa.width, 920)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        compacto: true
        titulo: faixa.temMotivo ? faixa.motivo.titulo : ""
        detalhe: faixa.temMotivo ? faixa.motivo.detalhe : ""
        tom: faixa.temMotivo ? faixa.motivo.tom : "neutro"
        ocupado: faixa.temMotivo && faixa.motivo.ocupado
        icone: ocupado ? "atualizar" : ""
        rotuloDaAcao: faixa.temMotivo ? faixa.motivo.acao : ""
        onAcao: faixa.resolver()
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }
}
