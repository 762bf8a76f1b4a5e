import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// The details sheet: a bottom sheet of at most 78 % of the window's height,
// its title, tags and a body of selectable plain text.
Popup {
    id: folha
    objectName: "painel-detalhes"
    property string titulo: ""
    property string corpo: ""
    property var tags: []
    function abrir(t: string, c: string, g: var) {
        titulo = t
        corpo = c
        tags = g
        open()
        texto.forceActiveFocus()
    }
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: folha; nome: folha.titulo }
    width: Math.min(parent ? parent.width : 600, 760)
    x: ((parent ? parent.width : 0) - width) / 2
    height: Math.min(conteudo.implicitHeight + 60, (parent ? parent.height : 600) * 0.78)
    y: (parent ? parent.height : 0) - height
    padding: 0
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        border.width: Tema.escuro ? 1 : 0
        border.color: Tema.contornoVariante
    }
    contentItem: Item { // qmllint disable deferred-property-id
        Accessible.role: Accessible.Dialog
        Accessible.name: folha.titulo !== "" ? folha.titulo : Idioma.t("Detalhes")
        Rectangle {
            id: alca
            anchors { top: parent.top; topMargin: 8; horizontalCenter: parent.horizontalCenter }
            width: 40
            height: 4
            radius: 2
            color: Tema.contornoVariante
        }
        Flickable {
            id: rolagem
            anchors { left: parent.left; right: parent.right; top: alca.bottom; bottom: parent.bottom; topMargin: 8 }
            contentHeight: conteudo.implicitHeight + 24
            clip: true
            ScrollBar.vertical: BarraDeRolagem {}
            Column {
                id: conteudo
                x: 20
                width: rolagem.width - 40
                spacing: 12
                Text {
                    objectName: "painel-detalhes-titulo"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: folha.titulo
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(20)
                    font.weight: Font.ExtraBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    visible: folha.tags.length > 0
                    Repeater {
                        model: folha.tags
                        delegate: AdminStatusTag {
                            required property var modelData
                            texto: modelData.texto
                            tom: modelData.tom
                        }
                    }
                }
                TextEdit {
                    id: texto
                    objectName: "painel-detalhes-corpo"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    activeFocusOnPress: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    text: folha.corpo
                    color: Tema.sobreSuperficie
                    selectionColor: Tema.selecao
                    font.family: "monospace"
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: folha.titulo
                    Accessible.readOnly: true
                    Keys.onEscapePressed: folha.close()
                }
            }
        }
    }
}
