import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A large panel (`abrirPainel`): on a wide window a dialog of at most the
// given size, clipped to its curved outline; otherwise a modal bottom sheet
// that may take the full height, with a drag handle that closes it when
// pulled down. `fechado` gives the value it closed with (undefined when
// dismissed).
Popup {
    id: painel
    property real largura: 560
    property real altura: 620
    property string nome: Idioma.t("Detalhes")
    property var _valor: undefined
    signal fechado(var valor)
    readonly property Item _janela: Overlay.overlay
    readonly property bool largo: Tela.ehLargo(_janela ? _janela.width : 0)
    function abrirPainel(l: real, a: real) {
        largura = l
        altura = a
        _valor = undefined
        open()
    }
    function fecharCom(valor: var) {
        _valor = valor
        close()
    }
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    topPadding: largo ? 0 : 18
    width: largo ? Math.min(largura, (_janela ? _janela.width : largura) - 32) : (_janela ? _janela.width : largura)
    height: largo ? Math.min(altura, (_janela ? _janela.height : altura) - 32)
                  : Math.min(contentItem ? contentItem.implicitHeight + topPadding : altura, _janela ? _janela.height - 24 : altura)
    x: _janela ? (largo ? (_janela.width - width) / 2 : 0) : 0
    y: _janela ? (largo ? (_janela.height - height) / 2 : _janela.height - height + _arrasto) : 0
    property real _arrasto: 0
    clip: true
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: painel; nome: painel.nome }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.highlight: Tema.primaria
    palette.highlightedText: Tema.sobrePrimaria
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        border.width: Tema.escuro ? 1 : 0
        border.color: Tema.contornoVariante
        // The handle of the sheet.
        Rectangle {
            objectName: "painel-alca"
            visible: !painel.largo
            width: 40
            height: 4
            radius: 2
            y: 7
            anchors.horizontalCenter: parent.horizontalCenter
            color: Tema.contornoVariante
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onTranslationChanged: painel._arrasto = Math.max(0, translation.y)
                onActiveChanged: if (!active) {
                    if (painel._arrasto > 120) painel.close()
                    painel._arrasto = 0
                }
            }
        }
    }
    onClosed: {
        const v = _valor
        _valor = undefined
        _arrasto = 0
        fechado(v)
    }
}
