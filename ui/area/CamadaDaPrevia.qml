import QtQuick
import Vexora.Area

// The preview page over the page it covers while one is open: the page
// below leaves the focus chain, and the focus goes back where it was when
// the preview closes.
Loader {
    id: camada
    objectName: "CamadaDaPrevia"
    anchors.fill: parent
    property Item cobre: null
    property Item _focoAnterior: null
    property bool _cobertaHabilitada: true
    // Opened from here rather than bound, so that the focus is read before
    // the page takes it.
    active: false
    visible: active
    readonly property bool aberta: PreviasNaTela.aberta
    sourceComponent: Component {
        PreviaPage {
            uri: PreviasNaTela.uri
            caminhoLocal: PreviasNaTela.caminhoLocal
            nome: PreviasNaTela.nome
            onFechar: PreviasNaTela.fechar()
        }
    }
    onAbertaChanged: {
        if (aberta) {
            const janela = camada.Window.window
            _focoAnterior = janela ? janela.activeFocusItem : null
            _cobertaHabilitada = cobre ? cobre.enabled : true
            if (cobre) cobre.enabled = false
            active = true
        } else {
            active = false
            if (cobre) cobre.enabled = _cobertaHabilitada
            _devolverFoco()
        }
    }
    // The page hands the focus to the loader on its way out: it goes on to
    // where it was.
    onActiveFocusChanged: if (activeFocus && !active) _devolverFoco()
    function _devolverFoco() {
        const foco = _focoAnterior
        _focoAnterior = null
        if (foco) foco.forceActiveFocus()
    }
    onLoaded: (item as PreviaPage).focarInicio()
}
