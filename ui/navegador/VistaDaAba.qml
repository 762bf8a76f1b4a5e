import QtQuick
import QtWebEngine

// One tab's web view. Kept in a file of its own: only this brings in the
// web engine, the first time a tab is shown.
WebEngineView {
    id: vista
    objectName: "web-da-aba"
    signal enderecoMudou(string endereco)
    // 0 loading, 1 a navigation that completed, 2 anything else.
    signal cargaMudou(int carga)
    signal resultado(int id, var valor, bool ok)

    function rodar(script, id) {
        try {
            // In a world of its own: the page's scripts cannot change what this one
            // sees of the language (a JSON.stringify of its own, say).
            vista.runJavaScript(script, 1 /* WebEngineScript.ApplicationWorld */, function(v) { vista.resultado(id, v, true) })
        } catch (e) {
            vista.resultado(id, undefined, false)
        }
    }

    onUrlChanged: vista.enderecoMudou(String(vista.url))
    onLoadingChanged: (pedido) => {
        if (pedido.status === WebEngineView.LoadStartedStatus) vista.cargaMudou(0)
        else if (pedido.status === WebEngineView.LoadSucceededStatus) vista.cargaMudou(1)
        else vista.cargaMudou(2)
    }
}
