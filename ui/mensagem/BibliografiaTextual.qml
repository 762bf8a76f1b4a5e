import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// A typed bibliography turned into a row of citation chips under the text.
Flow {
    id: raiz
    property var fontes: []
    objectName: "bibliografia-textual-compacta"
    spacing: 5
    topPadding: 9
    Text {
        height: 22
        verticalAlignment: Text.AlignVCenter
        text: "\u{1F310} " + ServicosDaMensagem.t("Fontes da internet")
        font.pixelSize: 11
        color: Tema.sobreSuperficieVariante
        Accessible.role: Accessible.StaticText
        Accessible.name: ServicosDaMensagem.t("Fontes da internet")
    }
    Repeater {
        model: raiz.fontes
        delegate: ChipDeCitacao { required property var modelData; fonte: modelData }
    }
}
