import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A button a screen reader can press: Qt 6.4 leaves a button's press action
// empty unless it is answered. A button whose text is a glyph sets
// Accessible.name to words. Highlighted is the screen's main action, in the
// accent; flat reads as a link; the others sit on the raised surface. The
// window's focus ring goes round it (Enter presses it as Space does).
Button {
    id: botao
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    Accessible.name: text
    // Pressed by a screen reader as by a click: focus moves to it, so that
    // a dialog it opens gives the focus back here. A disabled one does
    // nothing, as for a click (the toolkit still offers it the action).
    Accessible.onPressAction: {
        if (!botao.enabled) return
        if (botao.focusPolicy !== Qt.NoFocus) botao.forceActiveFocus()
        botao.clicked()
    }
    // An answer that destroys: in the error colour.
    property bool perigo: false
    readonly property color _destaque: perigo ? Tema.erro : Tema.primaria
    leftPadding: 16
    rightPadding: 16
    readonly property color _corDoTexto: botao.highlighted ? (botao.perigo ? Tema.sobreErro : Tema.sobrePrimaria)
                                      : botao.flat || botao.perigo ? botao._destaque : Tema.sobreSuperficie
    // An icon of the program's set before the text, in the text's colour.
    property string icone: ""
    readonly property bool _comIcone: ConjuntoDeIcones.tem(icone)
    readonly property real _recuo: _comIcone ? Tema.icone + 6 : 0
    // The text's size, measured here: no id can sit inside the deferred
    // content item.
    TextMetrics {
        id: medida
        font: botao.font
        text: botao.text
    }
    contentItem: Item {
        implicitWidth: botao._recuo + Math.ceil(medida.advanceWidth)
        implicitHeight: Math.max(Math.ceil(medida.height), botao._comIcone ? Tema.icone : 0)
        Icone {
            visible: botao._comIcone
            x: Math.max(0, (parent.width - parent.implicitWidth) / 2)
            anchors.verticalCenter: parent.verticalCenter
            nome: botao.icone
            cor: botao._corDoTexto
            opacity: botao.enabled ? 1 : 0.5
        }
        Text {
            x: botao._comIcone ? Math.max(0, (parent.width - parent.implicitWidth) / 2) + botao._recuo : 0
            width: parent.width - x
            height: parent.height
            text: botao.text
            font: botao.font
            color: botao._corDoTexto
            opacity: botao.enabled ? 1 : 0.5
            horizontalAlignment: botao._comIcone ? Text.AlignLeft : Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 38
        // A destroying answer is a red pill, told apart from the others by shape too.
        radius: botao.perigo && botao.highlighted ? height / 2 : Tema.raioDoBotao
        color: botao.highlighted ? (botao.down ? Qt.darker(botao._destaque, 1.15) : botao.hovered ? Qt.lighter(botao._destaque, 1.08) : botao._destaque)
             : botao.flat ? (botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent")
             : (botao.down ? Tema.foco : botao.hovered ? Qt.tint(Tema.superficieAlta, Tema.pairar) : Tema.superficieAlta)
        opacity: botao.enabled ? 1 : 0.5
        border.width: botao.highlighted || botao.flat ? 0 : 1
        border.color: Tema.contornoVariante
    }
}
