import QtQuick
import QtWebEngine

// The preview's web view. Kept apart from the page: only this file brings
// in the web engine, the first time a preview opens.
Item {
    id: vista
    objectName: "VistaWeb"
    property url endereco
    signal carregou()
    signal falhou(string motivo)
    onEnderecoChanged: web.url = endereco

    WebEngineView {
        id: web
        objectName: "previa-web"
        anchors.fill: parent
        onLoadingChanged: (pedido) => {
            if (pedido.status !== WebEngineView.LoadStartedStatus) vista.carregou()
        }
        onRenderProcessTerminated: (estado, codigo) => {
            if (estado !== WebEngineView.NormalTerminationStatus) vista.falhou("renderer " + codigo)
        }
    }
}
