import QtQuick
import Vexora.Comum
import QtQuick.Controls

// The app's dialog: themed and modal, its title read first, focus on a safe
// control when it opens and back where it was when it closes.
Dialog {
    id: dialogo
    // The control that gets the focus when the dialog opens.
    property Item focoInicial: null
    // A glyph before the title, in the error colour unless told (warnings).
    property string icone: ""
    property color corDoIcone: Tema.erro
    property Item _focoAnterior: null

    // Free room kept round the dialog in the window (a bottom sheet keeps none).
    property real margemDaJanela: 16
    readonly property Item _janela: Overlay.overlay
    readonly property real larguraMaxima: _janela ? _janela.width - 2 * margemDaJanela : implicitWidth
    readonly property real alturaMaxima: _janela ? _janela.height - 2 * margemDaJanela : implicitHeight
    // A dialog never outgrows the window: a long content scrolls inside it.
    height: Math.min(implicitHeight, alturaMaxima)
    margins: margemDaJanela

    modal: true
    closePolicy: Popup.NoAutoClose
    Overlay.modal: Rectangle { color: Tema.veu }
    // A screen reader announces the dialog by its title as it opens.
    NomeDoPopup { popup: dialogo; nome: dialogo.title }
    padding: 20
    topPadding: 4
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        // Dark surfaces need an edge to stand off the dimmed window.
        border.width: Tema.escuro ? 1 : 0
        border.color: Tema.contornoVariante
    }
    // Popups do not take the window's palette in Qt 6.4.
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.highlight: Tema.primaria
    palette.highlightedText: Tema.sobrePrimaria
    header: Row {
        padding: 20
        spacing: 10
        // An icon of the program's set by name, or a short sign.
        Icone {
            visible: ConjuntoDeIcones.tem(dialogo.icone)
            anchors.verticalCenter: parent.verticalCenter
            nome: dialogo.icone
            cor: dialogo.corDoIcone
            lado: 22
        }
        Label {
            visible: dialogo.icone !== "" && !ConjuntoDeIcones.tem(dialogo.icone)
            text: dialogo.icone
            color: dialogo.corDoIcone
            font.pixelSize: 22
            Accessible.ignored: true
        }
        Text {
            objectName: "tituloDoDialogo"
            text: dialogo.title
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(18)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    onAboutToShow: {
        const janela = dialogo.parent ? dialogo.parent.Window.window : null
        _focoAnterior = janela ? janela.activeFocusItem : null
    }
    onOpened: if (focoInicial) focoInicial.forceActiveFocus()
    onClosed: {
        if (_focoAnterior) _focoAnterior.forceActiveFocus()
        _focoAnterior = null
    }
}
