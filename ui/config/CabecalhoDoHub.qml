import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config
import Vexora.Extensoes

// The hub's header: the section's title and subtitle, the shared search,
// the refresh and the add menu; in one row when there is room for them.
Item {
    id: cabecalho
    property PersonalizarPageState estado: null
    property bool larga: false
    readonly property bool formaLarga: estado ? estado.cabecalhoLargo(larga, width, Tema.escala) : false
    readonly property alias campo: busca
    readonly property alias botaoAdicionar: adicionar
    readonly property var _atual: estado ? estado.atual : null
    readonly property Item _antesDeAtualizar: {
        if (limpar.visible)
            return limpar
        return busca
    }
    signal adicionar(Item origem)
    // Tab leaves the header for the first item outside it, either way:
    // the reparented field and buttons would otherwise send it round them.
    function _sair(de, avante) {
        let n = de.nextItemInFocusChain(avante)
        for (let i = 0; n && n !== de && i < 500; ++i) {
            let dentro = false
            for (let p = n; p; p = p.parent) if (p === cabecalho) { dentro = true; break }
            if (!dentro) { n.forceActiveFocus(avante ? Qt.TabFocusReason : Qt.BacktabFocusReason); return }
            n = n.nextItemInFocusChain(avante)
        }
    }
    implicitHeight: coluna.implicitHeight + 28
    height: implicitHeight

    Column {
        id: coluna
        x: 24
        y: 18
        width: cabecalho.width - 48
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(titulo.implicitHeight, cabecalho.formaLarga ? 40 : 0)
            // A Text, not a Label: a Label is always announced as plain text.
            Text {
                id: titulo
                objectName: "personalizar-titulo"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                width: cabecalho.formaLarga ? parent.width - acoesLargas.width - 16 : parent.width
                text: cabecalho.estado ? (cabecalho._atual.rotulo || "") : ""
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(cabecalho.formaLarga ? 24 : 19)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Row {
                id: acoesLargas
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 6
                // The search, the refresh and the add menu move here in the
                // wide form.
                Item {
                    id: lugarLargo
                    width: cabecalho.formaLarga ? Math.min(260, coluna.width - 320) : 0
                    height: 40
                }
                Item { id: lugarDosBotoesLargos; width: cabecalho.formaLarga ? botoes.implicitWidth : 0; height: 40 }
            }
        }
        Texto {
            objectName: "personalizar-subtitulo"
            width: parent.width
            text: cabecalho.estado ? (cabecalho._atual.subtitulo || "") : ""
            fraco: true
            tamanho: 12
        }
        Item {
            id: linhaEstreita
            visible: !cabecalho.formaLarga
            width: parent.width
            height: visible ? 40 : 0
            // A place each, in the order Tab takes them.
            Item { id: lugarEstreito; width: parent.width - botoes.implicitWidth - 6; height: 40 }
            Item { id: lugarDosBotoesEstreitos; anchors.right: parent.right; width: botoes.implicitWidth; height: 40 }
        }
    }

    CampoDeTexto {
        id: busca
        objectName: "personalizar-busca"
        parent: cabecalho.formaLarga ? lugarLargo : lugarEstreito
        x: 0
        width: parent.width
        height: 40
        text: cabecalho.estado ? cabecalho.estado.busca : ""
        onTextEdited: if (cabecalho.estado) cabecalho.estado.busca = text
        leftPadding: 34
        rightPadding: limpar.visible ? 36 : 14
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        inputMethodHints: Qt.ImhNoPredictiveText
        // The field and the buttons move between the two forms, and the
        // focus chain follows the items' order: Tab goes their way always.
        KeyNavigation.tab: limpar.visible ? limpar : atualizar
        Keys.onBacktabPressed: cabecalho._sair(busca, false)
        readonly property string dica: cabecalho.estado ? (cabecalho._atual.dica || "") : ""
        Accessible.name: dica
        Accessible.role: Accessible.EditableText
        background: Rectangle {
            radius: 20
            color: Tema.superficieAlta
            border.color: busca.activeFocus ? Tema.primaria : "transparent"
        }
        Icone {
            anchors { left: parent.left; leftMargin: 13; verticalCenter: parent.verticalCenter }
            nome: "busca"
            cor: Tema.sobreSuperficieVariante
        }
        Label {
            visible: busca.text === "" && !busca.preeditText
            anchors { left: parent.left; leftMargin: busca.leftPadding; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: busca.dica
            elide: Text.ElideRight
            color: Tema.sobreSuperficieVariante
            font: busca.font
            Accessible.ignored: true
        }
        BotaoDeFerramenta {
            id: limpar
            objectName: "personalizar-limpar"
            visible: busca.text !== ""
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            icone: "fechar"
            dica: Idioma.t("Limpar")
            Accessible.name: Idioma.t("Limpar")
            KeyNavigation.tab: atualizar
            KeyNavigation.backtab: busca
            onClicked: {
                cabecalho.estado.busca = ""
                busca.forceActiveFocus()
            }
        }
    }

    Row {
        id: botoes
        parent: cabecalho.formaLarga ? lugarDosBotoesLargos : lugarDosBotoesEstreitos
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: 6
        BotaoDeFerramenta {
            id: atualizar
            objectName: "personalizar-atualizar"
            anchors.verticalCenter: parent.verticalCenter
            icone: "atualizar"
            font.pixelSize: Tema.tamanho(17)
            dica: Idioma.t("Atualizar")
            Accessible.name: Idioma.t("Atualizar")
            KeyNavigation.tab: adicionar
            KeyNavigation.backtab: cabecalho._antesDeAtualizar
            onClicked: cabecalho.estado.atualizar()
        }
        Botao {
            id: adicionar
            objectName: "personalizar-adicionar"
            anchors.verticalCenter: parent.verticalCenter
            highlighted: true
            leftPadding: cabecalho.formaLarga ? 16 : 0
            rightPadding: cabecalho.formaLarga ? 16 : 0
            width: cabecalho.formaLarga ? implicitWidth : 40
            text: cabecalho.formaLarga ? "+  " + Idioma.t("Adicionar") : "+"
            Accessible.name: Idioma.t("Adicionar")
            Accessible.role: Accessible.ButtonMenu
            KeyNavigation.backtab: atualizar
            Keys.onTabPressed: cabecalho._sair(adicionar, true)
            ToolTip.visible: hovered
            ToolTip.text: Idioma.t("Adicionar")
            ToolTip.delay: 600
            onClicked: cabecalho.adicionar(adicionar)
        }
    }
}
