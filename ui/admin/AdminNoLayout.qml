import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// An administration destination opened from the rail, inside the layout:
// its own stack, with a way back (the button, Escape, Alt+Left); the last
// page back closes it.
Rectangle {
    id: area
    objectName: "AdminNoLayout"
    color: Tema.fundo
    // The entry's untranslated title.
    property string titulo: ""
    signal fechar()

    function abrir(titulo: string) {
        area.titulo = titulo
        pilha.clear()
        const p = MenuDaAdmin.paginaDe(titulo)
        empurrar(p.fonte, p.titulo, p.secao) // qmllint disable
    }
    function empurrar(fonte: string, titulo: string, secao: string) {
        const p = pilha.push(moldura, { fonte: fonte, titulo: titulo, secao: secao })
        if (p) p.focar() // qmllint disable
    }
    // The keyboard on the page in front, or on its way back.
    function focar() {
        const p = pilha.currentItem
        if (p) p.focar() // qmllint disable
    }
    function voltar() {
        if (pilha.depth > 1) {
            pilha.pop()
            const p = pilha.currentItem
            if (p) p.focar()
        } else area.fechar()
    }
    Keys.onEscapePressed: voltar()
    Shortcut {
        sequence: "Alt+Left"
        enabled: area.visible
        onActivated: area.voltar()
    }

    StackView {
        id: pilha
        objectName: "admin-pilha"
        anchors.fill: parent
    }

    Component {
        id: moldura
        Rectangle {
            id: folha
            property string fonte: ""
            property string titulo: ""
            // The service panel's section.
            property string secao: ""
            color: Tema.fundo
            function focar() {
                const p = carga.item
                if (p && typeof p.focar === "function") p.focar() // qmllint disable
                else voltar.forceActiveFocus()
            }
            Rectangle {
                id: barra
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 48
                color: Tema.barraDoApp
                BotaoDeFerramenta {
                    id: voltar
                    objectName: "admin-voltar"
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    icone: "voltar"
                    font.pixelSize: Tema.tamanho(17)
                    dica: Idioma.t("Voltar")
                    Accessible.name: Idioma.t("Voltar")
                    onClicked: area.voltar() // qmllint disable unqualified
                }
                Text {
                    objectName: "admin-titulo"
                    anchors { left: voltar.right; leftMargin: 8; right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
                    text: folha.titulo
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
                active: folha.fonte !== ""
                // The page gets its section and title as it is built.
                Component.onCompleted: if (folha.fonte !== "") setSource(folha.fonte, folha.secao !== "" ? { secao: folha.secao, titulo: folha.titulo } : {})
            }
            Label {
                objectName: "paginaIndisponivel"
                visible: folha.fonte === ""
                anchors { left: parent.left; right: parent.right; top: barra.bottom; margins: 24 }
                wrapMode: Text.Wrap
                text: Idioma.t("Esta tela ainda não está disponível nesta versão do Vexora.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Connections {
                target: carga.item
                ignoreUnknownSignals: true
                function onAbrirPagina(fonte, titulo) { area.empurrar(fonte, titulo, "") } // qmllint disable unqualified
                function onAbrirPainel(fonte, titulo, secao) { area.empurrar(fonte, titulo, secao) } // qmllint disable unqualified
            }
        }
    }
}
