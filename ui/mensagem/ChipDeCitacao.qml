import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// A citation chip of its own (a typed bibliography's row): a globe and the
// source's short label in a pill; the pointer or a press opens its card.
AbstractButton {
    id: chip
    property var fonte: ({})
    objectName: "chipDeCitacao-" + (fonte.n || 0)
    hoverEnabled: true
    implicitWidth: linha.implicitWidth + 14
    implicitHeight: 22
    onHoveredChanged: {
        if (hovered) mostrar()
        else if (sob.item) (sob.item as CartaoDeCitacao).agendarFechamento()
    }
    onClicked: mostrar()
    function mostrar() {
        const c = sob.popup()
        c.mostrar(chip.fonte, chip, 0, chip.height + 5)
    }
    SobDemanda { id: sob; sourceComponent: CartaoDeCitacao {} }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    Accessible.role: Accessible.Link
    Accessible.name: (fonte.rotulo || "") + ": " + (fonte.titulo || "")
    Accessible.onPressAction: mostrar()
    background: Rectangle {
        radius: height / 2
        color: chip.hovered ? Tema.pairar : Tema.superficieAlta
        border.color: Tema.contornoVariante
    }
    Row {
        anchors.fill: parent
        id: linha
        leftPadding: 7
        spacing: 4
        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "navegador"; cor: Tema.sobreSuperficieVariante; lado: 12 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.fonte.rotuloCurto || ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Bold
            color: Tema.sobreSuperficieVariante
            Accessible.ignored: true
        }
    }
}
