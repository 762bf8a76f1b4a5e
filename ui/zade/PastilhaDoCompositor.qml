import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A small chip of the composer's footer: an icon and an optional label in
// one colour, full when the thing it stands for is on, faded when off, with a
// padlock when it is fixed. With an action it is a button; without one a
// press shows its tooltip.
AbstractButton {
    id: pastilha
    property string icone: ""
    property color cor: Tema.sobreSuperficieVariante
    property string dica: ""
    property string rotulo: ""
    property bool ligada: true
    property bool cravada: false
    // A chip with an action is a button: it emits `acionada` when pressed.
    property bool temAcao: false
    signal acionada()
    // Lighter in the dark theme, so that it reads on the dark card.
    readonly property color base: Tema.escuro ? Qt.tint(cor, Qt.rgba(1, 1, 1, 0.28)) : cor
    readonly property color frente: ligada ? base : Qt.rgba(base.r, base.g, base.b, 0.62)
    implicitHeight: 28
    implicitWidth: Math.max(30, conteudo.implicitWidth + 20)
    focusPolicy: temAcao ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: temAcao ? Accessible.Button : Accessible.StaticText
    Accessible.name: rotulo !== "" ? rotulo + ": " + dica : dica
    Accessible.onPressAction: clicked()
    ToolTip.visible: dica !== "" && (hovered || (!temAcao && pressed))
    ToolTip.text: dica
    ToolTip.delay: temAcao ? 600 : 0
    onClicked: if (temAcao) acionada()
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(pastilha.base.r, pastilha.base.g, pastilha.base.b,
                       pastilha.ligada ? (Tema.escuro ? 0.16 : 0.09) : 0.035)
        border.width: pastilha.visualFocus ? 2 : 0.8
        border.color: pastilha.visualFocus ? Tema.primaria
                                           : Qt.rgba(pastilha.base.r, pastilha.base.g, pastilha.base.b, pastilha.ligada ? 0.3 : 0.16)
    }
    contentItem: Item {}
    Row {
        id: conteudo
        anchors.centerIn: parent
        spacing: 5
        Icone {
            visible: ConjuntoDeIcones.tem(pastilha.icone)
            nome: pastilha.icone
            cor: pastilha.frente
            lado: 15
            anchors.verticalCenter: parent.verticalCenter
        }
        // A mark outside the set (a letter, a number) as text.
        Label {
            visible: pastilha.icone !== "" && !ConjuntoDeIcones.tem(pastilha.icone)
            text: pastilha.icone
            color: pastilha.frente
            font.pixelSize: Tema.tamanho(13)
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        Label {
            visible: pastilha.rotulo !== ""
            text: pastilha.rotulo
            elide: Text.ElideRight
            color: pastilha.frente
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        Icone {
            objectName: "pastilha-compositor-cadeado"
            visible: pastilha.cravada
            nome: "chave"
            cor: Qt.rgba(pastilha.frente.r, pastilha.frente.g, pastilha.frente.b, 0.85)
            lado: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
