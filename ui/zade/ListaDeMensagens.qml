import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem
import Vexora.Zade

// The conversation's messages, one row each, built lazily: a turn divider
// between an answer and the next question, a day label where the day
// changes, and the message view. The list follows the newest message
// until the person scrolls away.
Item {
    id: area
    property ZadePageState estado
    property string layoutDaConversa: "boxed"
    // In a side panel of the mosaic: its rows' keys carry "painel".
    property bool doPainel: false
    readonly property bool seguindo: !estado || estado.seguindoOFim

    Component { id: sanfonaIntercalada; SanfonaIntercaladaDeAcoes {} }

    ListView {
        id: lista
        objectName: "listaDeMensagens"
        anchors.fill: parent
        model: (area.estado ? area.estado.mensagens : null)
        clip: true
        header: Item { height: 8 }
        footer: Item { height: 16 }
        cacheBuffer: 600
        // The list shows no current row; left to follow it, the unseen
        // highlight would glide for minutes towards the first message's
        // ever re-estimated place, and the window would draw all the while.
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        // The bar dragged by hand scrolls as a drag of the list does.
        ScrollBar.vertical: BarraDeRolagem {
            id: barra
            objectName: "rolagemDasMensagens"
            onPressedChanged: {
                if (pressed) lista._inicio = lista.contentY
                else area.estado.rolou(false, lista.contentY, lista._maxima(), true)
            }
        }
        Accessible.role: Accessible.List
        Accessible.name: Idioma.t("Mensagens")

        delegate: Item {
            id: linha
            required property var modelo
            required property string mensagemId
            required property string papel
            required property bool divisor
            required property string dia
            objectName: (area.doPainel ? "viva-painel-" : "viva-") + mensagemId
            width: lista.width
            // A column measures its children only when it is polished, after
            // the list has placed the row: until then the row stands at a
            // typical height, or the list, seeing rows of no height, would
            // build every row of the conversation to fill its view.
            property bool medida: false
            readonly property bool vazia: !linha.divisor && linha.dia === ""
                                          && (!linha.modelo || linha.modelo.layout === "nada")
            height: medida || vazia ? coluna.implicitHeight : 48
            // The live answer reveals its text between the pieces that come.
            onHeightChanged: if (linha.modelo && linha.modelo.transmitindo) area.estado.acompanharAResposta()

            MioloDaConversa {
                anchors.fill: parent
                layout: area.layoutDaConversa
                Column {
                    id: coluna
                    width: parent.width
                    onImplicitHeightChanged: linha.medida = true
                    DivisorDeTurno {
                        objectName: "turno-" + linha.mensagemId
                        visible: linha.divisor
                        width: parent.width
                    }
                    SeparadorDeDia {
                        visible: linha.dia !== ""
                        rotulo: linha.dia
                        width: parent.width
                    }
                    MessageView {
                        modelo: linha.modelo as ModeloDaMensagem
                        width: parent.width
                        cartaoDeFerramentas: sanfonaIntercalada
                    }
                    // The work block of an answer with a record or edits.
                    ModeloDoTrabalho {
                        id: modeloDoTrabalho
                        mensagem: linha.modelo as ModeloDaMensagem
                        pagina: area.estado
                    }
                    Loader {
                        objectName: "acoes-" + linha.mensagemId
                        active: modeloDoTrabalho.visivel
                        visible: active
                        x: 12
                        width: parent.width - 24
                        sourceComponent: Component {
                            SanfonaDeAcoes {
                                trabalho: modeloDoTrabalho
                                onAviso: (texto, erro) => area.estado.aviso(texto, erro, false)
                            }
                        }
                    }
                }
            }
        }

        // A drag or a wheel towards older messages stops the following; an
        // end of scroll near the end resumes it.
        onMovementStarted: _inicio = contentY
        property real _inicio: 0
        onContentYChanged: {
            if ((moving || barra.pressed) && contentY < _inicio - 1) area.estado.rolou(true, contentY, _maxima(), false)
        }
        onMovementEnded: area.estado.rolou(false, contentY, _maxima(), true)
        function _maxima(): real { return Math.max(0, contentHeight - height + originY) }
        // Rows placed at the end take their heights only when a frame lays
        // them out, and push the end down: the list lands on it again while
        // frames change its height, and lets go after the first calm frame.
        property bool _noFim: false
        property bool _cresceu: false
        property int _quadrosNoFim: 0
        function grudarNoFim() {
            irAoFim()
            _noFim = true
            _cresceu = true
            _quadrosNoFim = 0
            if (Window.window) Window.window.update()
        }
        // Rows pushed just past the end by a row above them that grew are
        // reached by scrolling: positioning at the last row when it is not
        // built releases every row and builds them again from an estimate.
        function irAoFim() {
            const embaixo = indexAt(width / 2, contentY + height - 1)
            const passo = Math.min(_maxima(), contentY + height)
            if (!itemAtIndex(count - 1) && embaixo >= Math.max(0, count - 4) && passo > contentY)
                contentY = passo
            else
                positionViewAtEnd()
        }
        onContentHeightChanged: if (_noFim) { _cresceu = true; reajusteAoFim.start() }
        Timer {
            id: reajusteAoFim
            interval: 0
            onTriggered: if (lista._noFim && !lista.moving && area.seguindo) lista.irAoFim()
        }
        Connections {
            target: lista._noFim ? lista.Window.window : null
            function onAfterAnimating() {
                if (!lista._cresceu || lista.moving || ++lista._quadrosNoFim > 10) lista._noFim = false
                lista._cresceu = false
            }
        }
        // Only watches: the list itself scrolls by the wheel and the touchpad.
        WheelHandler {
            blocking: false
            onWheel: (e) => { if (e.angleDelta.y > 0 || e.pixelDelta.y > 0) area.estado.rolou(true, lista.contentY, lista._maxima(), false) }
        }
    }

    Connections {
        target: area.estado
        function onRolarParaOFim(animar: bool) {
            if (animar) {
                // From far away only the last window glides: each frame of a
                // longer way builds the rows it passes, which no one sees,
                // and a frame-paced glide waits for all of them.
                const perto = lista._maxima() - lista.height
                if (lista.contentY < perto - lista.height) lista.contentY = perto
                area._deslizeDe = lista.contentY
                rolagem.restart()
            } else {
                lista.grudarNoFim()
            }
        }
    }
    // The glide aims at the list's estimate of its end, which changes as the
    // rows passed are built: each frame aims at the estimate as it stands,
    // or the glide would end past the content or short of it. Once there,
    // the list lands on the real end.
    property real _deslizeDe: 0
    property real _deslize: 0
    on_DeslizeChanged: if (rolagem.running) lista.contentY = _deslizeDe + (lista._maxima() - _deslizeDe) * _deslize
    NumberAnimation {
        id: rolagem
        target: area
        property: "_deslize"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
        onFinished: if (area.seguindo) lista.grudarNoFim()
    }

    BotaoRedondo {
        id: paraOFim
        objectName: "irParaOFim"
        visible: !area.seguindo
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 12; bottomMargin: 60 }
        width: 36
        height: 36
        icone: "abaixo"
        font.pixelSize: Tema.tamanho(16)
        palette.button: Tema.superficieAlta
        palette.buttonText: Tema.sobreSuperficie
        Accessible.name: Idioma.t("Ir para o fim")
        ToolTip.visible: hovered
        ToolTip.text: Idioma.t("Ir para o fim")
        onClicked: area.estado.irParaOFim()
    }
}
