import QtQuick
import Vexora.Comum

// A page opened from the hub: its bar with the way back, and the page
// itself, or, for a page not in this version, its title over the sentence
// that says so.
Rectangle {
    id: moldura
    objectName: "PaginaDoAjuste"
    color: Tema.fundo
    property string fonte: ""
    property string titulo: ""
    property string perfilId: ""
    property string destinoId: ""
    // The service panel's section, given to the panel as it loads.
    property string secao: ""
    property int geracao: 0
    // The control that had the focus when the page opened.
    property Item focoDeVolta: null
    signal voltar()
    // A page that opens another one of the hub (the context page's provider).
    signal abrirDaLinha(string destino)
    // A page that opens a full page of its own (the administration home).
    signal abrirFonte(string fonte, string titulo, string secao)

    Keys.onEscapePressed: voltar()

    Rectangle {
        id: barra
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        color: Tema.barraDoApp
        BotaoDeFerramenta {
            id: botaoVoltar
            objectName: "ajustes-pagina-voltar"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            icone: "voltar"
            font.pixelSize: Tema.tamanho(17)
            dica: Idioma.t("Voltar")
            Accessible.name: Idioma.t("Voltar")
            onClicked: moldura.voltar()
        }
        Text {
            objectName: "ajustes-pagina-titulo"
            anchors { left: botaoVoltar.right; leftMargin: 8; right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
            text: moldura.titulo
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(16)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }

    Loader {
        id: carga
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }
        active: moldura.fonte !== ""
        Component.onCompleted: if (moldura.fonte !== "")
            setSource(moldura.fonte, moldura.secao !== "" ? { secao: moldura.secao, titulo: moldura.titulo } : {})
        onLoaded: {
            const p = carga.item
            if (p.objectName === "ProfilePage") p.embutida = true
            if (p.objectName === "PaginaDoProvedor") {
                p.perfilId = moldura.perfilId
                p.abrir()
            }
        }
    }
    Connections {
        target: carga.item && (carga.item.objectName === "PaginaDoProvedor" || carga.item.objectName === "RelatarPage")
                ? carga.item : null
        ignoreUnknownSignals: true
        function onFechar() { moldura.voltar() }
    }
    Connections {
        target: carga.item && (carga.item.objectName === "AdminHubPage" || carga.item.objectName === "AdminPage")
                ? carga.item : null
        ignoreUnknownSignals: true
        function onAbrirPagina(fonte, titulo) { moldura.abrirFonte(fonte, titulo, "") }
        function onAbrirPainel(fonte, titulo, secao) { moldura.abrirFonte(fonte, titulo, secao) }
    }
    Connections {
        target: carga.item && carga.item.objectName === "ContextoPage" ? carga.item : null
        ignoreUnknownSignals: true
        function onAbrirDaLinha(destino) { moldura.abrirDaLinha(destino) }
    }

    RotuloDoAjuste {
        objectName: "ajustes-pagina-indisponivel"
        visible: moldura.fonte === ""
        anchors { left: parent.left; right: parent.right; top: barra.bottom; margins: 24 }
        text: Idioma.t("Esta tela ainda não está disponível nesta versão do Vexora.")
        fraco: true
    }

    function focar() {
        const p = carga.item
        if (p && (p.objectName === "AdminHubPage" || p.objectName === "AdminPage")) p.focar() // qmllint disable
        else botaoVoltar.forceActiveFocus()
    }
}
