import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// Pages opened inside the layout (settings, problem report, usage, update);
// each one's content comes with its own screens. Focus moves to the page
// when it opens and back where it was when it closes.
Rectangle {
    id: pagina
    objectName: "PaginaNoLayout"
    property string chave: ""
    // The page under it: out of the focus chain while this one covers it.
    property Item cobre: null
    property Item _focoAnterior: null
    visible: chave !== ""
    color: Tema.fundo
    readonly property var titulos: ({
        "ajustes": Idioma.t("Ajustes"),
        "relatar": Idioma.t("Relatar problema"),
        "uso": Idioma.t("Uso e limites"),
        "atualizacao": Idioma.t("Atualização"),
        "permissoes": Idioma.t("Permissões")
    })
    // Pages that are built: each brings its own title.
    readonly property var telas: ({
        "permissoes": "qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml"
    })

    onVisibleChanged: {
        if (visible) {
            const janela = pagina.Window.window
            _focoAnterior = janela ? janela.activeFocusItem : null
            fechar.forceActiveFocus()
            if (cobre) cobre.enabled = false
        } else {
            if (cobre) cobre.enabled = true
            if (_focoAnterior) _focoAnterior.forceActiveFocus()
            _focoAnterior = null
        }
    }

    Loader {
        id: telaDaPagina
        objectName: "telaDaPagina"
        anchors.fill: parent
        active: pagina.telas[pagina.chave] !== undefined
        source: active ? pagina.telas[pagina.chave] : ""
    }

    Label {
        objectName: "tituloDaPagina"
        visible: !telaDaPagina.active
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: pagina.titulos[pagina.chave] || ""
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        font.letterSpacing: -0.1
        Accessible.role: Accessible.Heading
    }
    BotaoDeFerramenta {
        id: fechar
        objectName: "fecharPagina"
        anchors { right: parent.right; top: parent.top; margins: 16 }
        text: "✕"
        dica: Idioma.t("Fechar página")
        Accessible.name: Idioma.t("Fechar página")
        onClicked: ControleDaTela.fecharPagina()
    }
}
