import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// Saved commands after "/" and the project's files and symbols after "@",
// just above the field. The field keeps the focus: the composer hands this
// menu Up, Down, Enter, Tab and Escape while it has suggestions.
Rectangle {
    id: menu
    objectName: "MenuDeAtalhos"
    // The composer's text field.
    property TextArea campo: null
    readonly property bool temSugestao: modelo.temSugestao
    visible: modelo.temSugestao
    height: visible ? Math.min(232, lista.contentHeight + 8) : 0
    radius: 12
    color: Tema.superficieAlta
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.List
    Accessible.name: Idioma.t("Sugestões")

    ModeloDoMenuDeAtalhos {
        id: modelo
        onEscolhido: (texto, cursor) => menu.escolhido(texto, cursor)
    }

    function _mudou() { if (campo) modelo.atualizar(campo.text, campo.selectionStart, campo.selectionEnd) }
    // The draft with the completion, for the composer's owner to take (the
    // field's text is bound to it), and where the caret goes.
    signal escolhido(string texto, int cursor)
    function escolher(linha: int) { modelo.escolher(linha) }
    // A key the field got; true when the menu took it.
    function tecla(e): bool {
        if (!modelo.temSugestao) return false
        const mods = e.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
        if (mods !== Qt.NoModifier) return false
        switch (e.key) {
        case Qt.Key_Up: modelo.mover(-1); return true
        case Qt.Key_Down: modelo.mover(1); return true
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Tab: escolher(modelo.selecionado); return true
        case Qt.Key_Escape: modelo.fechar(); return true
        }
        return false
    }

    Connections {
        target: menu.campo
        function onTextChanged() { menu._mudou() }
        function onCursorPositionChanged() { menu._mudou() }
        function onSelectionStartChanged() { menu._mudou() }
        function onSelectionEndChanged() { menu._mudou() }
    }

    ListView {
        id: lista
        objectName: "sugestoesDoMenu"
        anchors.fill: parent
        anchors.margins: 4
        clip: true
        model: modelo.linhas
        currentIndex: modelo.selecionado
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        delegate: LinhaVexora {
            id: linha
            required property int index
            required property string tipo
            required property string rotulo
            required property string detalhe
            required property string nomeAcessivel
            objectName: "sugestao-" + index
            width: lista.width
            // Rows are never in the Tab order: the field keeps the focus.
            focusPolicy: Qt.NoFocus
            highlighted: ListView.isCurrentItem
            topPadding: 4
            bottomPadding: 4
            Accessible.name: nomeAcessivel
            Accessible.role: Accessible.ListItem
            Accessible.selected: highlighted
            Accessible.onPressAction: menu.escolher(index)
            onClicked: menu.escolher(index)
            background: Rectangle {
                radius: 8
                color: linha.highlighted ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
            }
            contentItem: Row {
                spacing: 8
                Icone {
                    width: 18
                    anchors.verticalCenter: parent.verticalCenter
                    nome: linha.tipo === "comando" ? "raio" : linha.tipo === "arquivo" ? "arquivo" : "codigo"
                    cor: Tema.primaria
                    lado: 15
                    Accessible.ignored: true
                }
                Column {
                    width: linha.availableWidth - 26
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        width: parent.width
                        text: linha.rotulo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                    }
                    Label {
                        visible: linha.detalhe !== ""
                        width: parent.width
                        text: linha.detalhe
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
