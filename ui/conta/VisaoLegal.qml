import QtQuick
import QtWebEngine

// The legal page's web view, in a file of its own: only this brings in the
// web engine. Nothing of the program is reachable from the page: no
// channel, no downloads, no new windows, no file access.
WebEngineView {
    id: vista
    objectName: "legal-web"
    // The page decides what may be shown here and what goes to the browser.
    property var permitir: function(endereco) { return false }
    property var abrirFora: function(endereco) {}
    signal carregando(bool sim)
    signal falhou()

    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.pluginsEnabled: false
    settings.javascriptCanAccessClipboard: false
    profile: WebEngineProfile {
        offTheRecord: true
        onDownloadRequested: (pedido) => pedido.cancel()
    }
    onNavigationRequested: (pedido) => {
        if (vista.permitir(pedido.url)) return
        pedido.action = WebEngineNavigationRequest.IgnoreRequest
        if (pedido.isMainFrame && pedido.navigationType === WebEngineNavigationRequest.LinkClickedNavigation)
            vista.abrirFora(String(pedido.url))
    }
    onNewWindowRequested: (pedido) => vista.abrirFora(String(pedido.requestedUrl))
    onLoadingChanged: (pedido) => vista.carregando(pedido.status === WebEngineView.LoadStartedStatus)
    onRenderProcessTerminated: (estado, codigo) => {
        if (estado !== WebEngineView.NormalTerminationStatus) vista.falhou()
    }
}
