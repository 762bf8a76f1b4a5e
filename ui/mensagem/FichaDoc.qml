import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// A document attached to a message: its name and kind, or that the AI
// cannot read it; a press opens the page with the text the AI received.
AbstractButton {
    id: ficha
    property var parte: ({})
    readonly property bool lido: parte.lido === true
    readonly property string extensao: (parte.nome || "").split(".").pop().toLowerCase()
    objectName: "fichaDoc"
    width: 210
    implicitHeight: coluna.implicitHeight + 18
    hoverEnabled: true
    onClicked: ServicosDaMensagem.abrirDocumento(parte)
    Accessible.role: Accessible.Button
    Accessible.name: nome.text + ", " + segunda.text
    Accessible.onPressAction: clicked()
    background: Rectangle {
        radius: 12
        color: Qt.rgba(Tema.superficieAlta.r, Tema.superficieAlta.g, Tema.superficieAlta.b, ficha.hovered ? 0.9 : 0.5)
        border.color: ficha.lido ? Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.6)
                                 : Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.45)
    }
    Row {
        anchors.fill: parent
        id: coluna
        leftPadding: 10
        topPadding: 9
        spacing: 8
        // A PDF says so in letters; the other kinds draw their icon.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            Text {
                anchors.centerIn: parent
                visible: ficha.extensao === "pdf"
                text: "PDF"
                font.pixelSize: 11
                font.bold: true
                color: ficha.lido ? Tema.primaria : Tema.erro
                Accessible.ignored: true
            }
            Icone {
                anchors.centerIn: parent
                nome: ficha.extensao === "pdf" ? "" : /^(xlsx|xls|csv)$/.test(ficha.extensao) ? "tabela"
                    : /^(pptx|ppt)$/.test(ficha.extensao) ? "apresentacao" : "documento"
                cor: ficha.lido ? Tema.primaria : Tema.erro
                lado: 20
            }
        }
        Column {
            width: 210 - 20 - 30
            Text {
                id: nome
                width: parent.width
                text: (ficha.parte.nome || "").length > 0 ? ficha.parte.nome : ServicosDaMensagem.t("Documento")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Tema.sobreSuperficie
                Accessible.ignored: true
            }
            Text {
                id: segunda
                width: parent.width
                text: ficha.lido ? ServicosDaMensagem.rotuloDoDocumento(ficha.parte) : ServicosDaMensagem.t("a IA não vai conseguir ler")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                color: ficha.lido ? Tema.sobreSuperficieVariante : Tema.erro
                Accessible.ignored: true
            }
        }
    }
}
