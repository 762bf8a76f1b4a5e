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
    Row {
        height: 22
        spacing: 4
        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "navegador"; cor: Tema.sobreSuperficieVariante; lado: 12 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: ServicosDaMensagem.t("Fontes da internet")
            font.pixelSize: 11
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Repeater {
        model: raiz.fontes
        delegate: ChipDeCitacao { required property var modelData; fonte: modelData }
    }
}
