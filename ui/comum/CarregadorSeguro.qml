import QtQuick
import Vexora.Comum

// A Loader that puts the in-screen error view, with the failure's text, in
// place of a page that fails to build. Give it source as a resolved address
// (Qt.resolvedUrl("Pagina.qml")): Qt 6 keeps a url property as written, and
// the failure's text is read by building the page again from here.
Loader {
    id: carregador
    property string erro: ""

    // Builds the page again (after the display language changed); the
    // source binding stays as it is.
    function recarregar() {
        active = false
        active = true
    }

    onStatusChanged: {
        if (status !== Loader.Error) return
        const c = Qt.createComponent(source)
        erro = c.status === Component.Error ? c.errorString()
                                           : Idioma.t("Esta parte da tela não conseguiu abrir.")
        console.warn("[tela] " + source + ": " + erro)
        setSource(Qt.resolvedUrl("ErroNaTela.qml"), { "erro": erro })
    }
}
