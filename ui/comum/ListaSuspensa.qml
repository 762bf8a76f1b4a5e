import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// A ComboBox whose popup holds its rows only while it is open.
// The box's own delegate model owns the rows and deletes them when the box
// goes, while the rows still sit in the closed popup's list. A row deleted
// under a hidden parent becomes visible as its destructor takes it off that
// parent, and with a screen reader on, Qt 6.4 then asks the row's role
// through the control part already destroyed (a virtual call past the
// vtable that overwrites the row: a crash). Rows the list releases as the
// popup closes leave their parent while whole.
ComboBox {
    id: caixa
    readonly property bool aberta: popup ? popup.visible : false
    // The highlighted row in the theme's colours: the style's own light
    // highlight under white text could not be read.
    palette.light: Tema.foco
    palette.midlight: Tema.selecao
    palette.highlightedText: Tema.sobreSuperficie
    palette.text: Tema.sobreSuperficie
    palette.buttonText: Tema.sobreSuperficie
    palette.base: Tema.fundoDoCampo
    palette.window: Tema.superficie
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)

    // The box itself is a field of the theme, with a chevron.
    background: Rectangle {
        implicitWidth: 160
        implicitHeight: Tema.alturaDoCampo
        radius: Tema.raioDoBotao
        color: caixa.down ? Tema.foco : caixa.hovered ? Qt.tint(Tema.fundoDoCampo, Tema.pairar) : Tema.fundoDoCampo
        opacity: caixa.enabled ? 1 : 0.6
        border.width: caixa.visualFocus || caixa.aberta ? 2 : 1
        border.color: caixa.visualFocus || caixa.aberta ? Tema.primaria : Tema.bordaDoCampo
    }
    leftPadding: Tema.margemDoCampo
    rightPadding: Tema.margemDoCampo + 18
    // A field as the style's own, which the box's accessible node already
    // reads; only its colours are the theme's.
    contentItem: T.TextField {
        text: caixa.editable ? caixa.editText : caixa.displayText
        enabled: caixa.editable
        autoScroll: caixa.editable
        readOnly: caixa.down
        font: caixa.font
        color: Tema.sobreSuperficie
        selectionColor: Tema.selecao
        selectedTextColor: Tema.sobreSuperficie
        opacity: caixa.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Icone {
        x: caixa.width - width - Tema.margemDoCampo + 4
        y: (caixa.height - height) / 2
        nome: "abaixo"
        lado: 14
        cor: Tema.sobreSuperficieVariante
    }

    popup: Popup {
        y: caixa.height
        width: caixa.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         caixa.Window.height - topMargin - bottomMargin)
        topMargin: 6
        bottomMargin: 6
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            // (The delegate model's C++ type is not declared to qmllint.)
            model: caixa.aberta ? caixa.delegateModel : null // qmllint disable type
            currentIndex: caixa.highlightedIndex
            highlightMoveDuration: 0
            ScrollBar.vertical: BarraDeRolagem {}
        }

        background: Rectangle {
            radius: 6
            color: Tema.superficie
            border.color: Tema.contornoVariante
        }
    }
}
