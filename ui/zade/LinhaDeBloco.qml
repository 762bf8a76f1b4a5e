import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The header line of a collapsible block: icon, title, summary, extra
// controls and the chevron; the whole line opens and closes it.
AbstractButton {
    id: linha
    property string titulo: ""
    property string resumo: ""
    property color corDoTitulo: Tema.sobreSuperficieVariante
    property color corDoResumo: Tema.sobreSuperficieVariante
    property bool aberto: false
    // The icon, placed in the 18 × 18 slot.
    property alias icone: lugarDoIcone.data
    // Controls after the summary, in order.
    property alias extras: lugarDosExtras.data
    property real larguraMaxima: 10000
    signal tocado()
    implicitHeight: Math.max(28, fila.implicitHeight + 6)
    implicitWidth: Math.min(larguraMaxima, fila.implicitWidth + 12)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: tocado()
    Accessible.role: Accessible.Button
    Accessible.name: resumo !== "" ? titulo + ", " + resumo : titulo
    Accessible.description: aberto ? Idioma.t("Recolher") : Idioma.t("Expandir")
    Accessible.onPressAction: clicked()
    background: Rectangle { radius: 7; color: linha.hovered ? Tema.pairar : "transparent" }
    Item {
        anchors.fill: parent
        Row {
            id: fila
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            readonly property real livre: Math.max(40, linha.larguraMaxima - 12 - 18 - 8 - lugarDosExtras.width - 16 - (linha.resumo !== "" ? 7 : 0))
            Item { id: lugarDoIcone; width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter }
            Item { width: 8; height: 1 }
            Label {
                id: rotuloDoTitulo
                objectName: "tituloDoBloco"
                anchors.verticalCenter: parent.verticalCenter
                text: linha.titulo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, linha.resumo !== "" ? fila.livre * 0.6 : fila.livre)
                color: linha.corDoTitulo
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.DemiBold
            }
            Item { width: linha.resumo !== "" ? 7 : 0; height: 1 }
            Label {
                objectName: "resumoDoBloco"
                visible: linha.resumo !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: linha.resumo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, fila.livre - rotuloDoTitulo.width)
                color: linha.corDoResumo
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
            Row { id: lugarDosExtras; anchors.verticalCenter: parent.verticalCenter }
            Icone {
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                nome: linha.aberto ? "acima" : "abaixo"
                cor: Tema.sobreSuperficieVariante
                lado: 15
                Accessible.ignored: true
            }
        }
    }
}
