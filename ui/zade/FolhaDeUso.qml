import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The usage sheet: the context window panel, the plan's quotas as bars and,
// when the house manages usage, the credit balance.
Popup {
    id: folha
    objectName: "folhaDeUso"
    property string conversaId: ""
    width: Math.min(410, (parent && parent.Window.window ? parent.Window.window.width : 420) - 16)
    height: Math.min(660, corpo.implicitHeight + 28)
    padding: 14
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 16; color: Tema.superficie; border.color: Tema.contornoVariante }

    property EstadoDaFolhaDeUso vm: null
    Component { id: fabrica; EstadoDaFolhaDeUso {} }
    function soltar() {
        const o = vm as QtObject
        vm = null
        if (o) o.destroy()
    }
    onAboutToShow: {
        soltar()
        vm = fabrica.createObject(folha, { conversaId: folha.conversaId }) as EstadoDaFolhaDeUso
        vm.fechar.connect(folha.close)
    }
    onOpened: rolagem.forceActiveFocus()
    onClosed: soltar()
    readonly property var painel: vm ? vm.painel : ({})

    function cor(c) { return c === "muted" ? Tema.sobreSuperficieVariante : c === "contorno" ? Tema.contornoVariante : c }

    component Texto: Text {
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: corpo.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        Keys.onUpPressed: flick(0, 800)
        Keys.onDownPressed: flick(0, -800)
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: corpo
            objectName: "painel-janela-contexto"
            width: rolagem.width
            spacing: 8
            // The context window.
            Item {
                width: parent.width
                height: tituloJanela.implicitHeight
                Texto {
                    id: tituloJanela
                    text: Idioma.t("Janela de contexto")
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.DemiBold
                }
                Texto {
                    objectName: "janela-cabecalho"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width - tituloJanela.implicitWidth - 8)
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: folha.painel.cabecalho || ""
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.DemiBold
                }
            }
            Item {
                objectName: "barra-contexto-segmentada"
                width: parent.width
                height: 5
                clip: true
                Rectangle { anchors.fill: parent; radius: 3; color: Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.14) }
                Rectangle { id: sm; height: 5; radius: 3; width: parent.width * (folha.painel.mensagens || 0); color: "#3B82F6"; visible: width > 0 }
                Rectangle { id: ss; x: sm.width; height: 5; radius: 3; width: parent.width * (folha.painel.sistema || 0); color: "#F97316"; visible: width > 0 }
                Rectangle { x: sm.width + ss.width; height: 5; radius: 3; width: parent.width * (folha.painel.resumo || 0); color: "#22C55E"; visible: width > 0 }
            }
            Repeater {
                model: folha.painel.componentes || []
                delegate: Item {
                    required property var modelData
                    width: corpo.width
                    height: 20
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.rotulo + ": " + modelData.valor + ", " + modelData.pct
                    Rectangle { width: 8; height: 8; radius: 2; color: folha.cor(parent.modelData.cor); anchors.verticalCenter: parent.verticalCenter }
                    Label { x: 16; anchors.verticalCenter: parent.verticalCenter; width: parent.width - 130; elide: Text.ElideRight; text: parent.modelData.rotulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
                    Label { anchors { right: pct.left; rightMargin: 8; verticalCenter: parent.verticalCenter } text: parent.modelData.valor; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                    Label { id: pct; anchors { right: parent.right; verticalCenter: parent.verticalCenter } width: 42; horizontalAlignment: Text.AlignRight; text: parent.modelData.pct; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); font.bold: true; Accessible.ignored: true }
                }
            }
            Texto {
                objectName: "janela-nota"
                width: parent.width
                wrapMode: Text.Wrap
                text: folha.painel.nota || ""
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(10.5)
                lineHeight: 1.3
            }
            Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
            Repeater {
                model: folha.painel.listas || []
                delegate: Column {
                    id: sanfona
                    required property var modelData
                    required property int index
                    property bool aberta: false
                    width: corpo.width
                    LinhaDeBotao {
                        id: cabecaDaSanfona
                        objectName: "sanfona-contexto-" + sanfona.index
                        width: parent.width
                        height: 34
                        Accessible.name: sanfona.modelData.titulo + ", " + sanfona.modelData.contagem
                        onClicked: sanfona.aberta = !sanfona.aberta
                        background: Rectangle { radius: 8; color: cabecaDaSanfona.visualFocus ? Tema.foco : cabecaDaSanfona.hovered ? Tema.pairar : "transparent" }
                        contentItem: Item {
                            Icone { anchors.verticalCenter: parent.verticalCenter; nome: sanfona.modelData.icone === "ferramenta" ? "maquina" : sanfona.modelData.icone === "clipe" ? "arquivo" : "baixar"; cor: Tema.sobreSuperficieVariante; lado: 15 }
                            Label { x: 24; anchors.verticalCenter: parent.verticalCenter; text: sanfona.modelData.titulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
                            Label { anchors { right: parent.right; verticalCenter: parent.verticalCenter } text: sanfona.modelData.contagem + (sanfona.aberta ? "  \u25B2" : "  \u25BC"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                        }
                    }
                    Texto {
                        visible: sanfona.aberta
                        x: 24
                        width: parent.width - 24
                        wrapMode: Text.Wrap
                        maximumLineCount: 40
                        elide: Text.ElideRight
                        text: sanfona.modelData.itens.length > 0 ? sanfona.modelData.itens.join("\n") : sanfona.modelData.vazio
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(10.5)
                        lineHeight: 1.55
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
            // The plan's quotas.
            Texto {
                objectName: "uso-titulo"
                width: parent.width
                elide: Text.ElideRight
                text: folha.vm ? folha.vm.titulo : ""
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.DemiBold
            }
            IndicadorDeEspera {
                objectName: "uso-carregando"
                visible: folha.vm !== null && folha.vm.corpo === "carregando"
                running: visible
                width: 16; height: 16
                Accessible.name: Idioma.t("Carregando")
            }
            Texto {
                objectName: "uso-linha"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.Wrap
                readonly property string corpoDoUso: folha.vm ? folha.vm.corpo : ""
                text: corpoDoUso === "admin" ? Idioma.t("Acesso administrativo sem contador ativo.")
                    : corpoDoUso === "ilimitado" ? "\u221E  " + Idioma.t("Seu plano não tem teto diário.")
                    : corpoDoUso === "semResposta" ? Idioma.t("Entre na sua conta para acompanhar a cota do plano.") : ""
                color: corpoDoUso === "semResposta" ? Tema.sobreSuperficieVariante : "#16A34A"
                font.pixelSize: Tema.tamanho(12.5)
            }
            Repeater {
                model: folha.vm ? folha.vm.faixas : []
                delegate: Column {
                    id: faixa
                    required property var modelData
                    required property int index
                    objectName: "uso-faixa-" + index
                    width: corpo.width
                    spacing: 4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.rotulo + ": " + modelData.valor + (modelData.reinicia !== "" ? ". " + Idioma.t("Reinicia") + " " + modelData.reinicia : "")
                    Item {
                        width: parent.width
                        height: rotuloFaixa.implicitHeight
                        Label { id: rotuloFaixa; text: faixa.modelData.rotulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13); font.weight: Font.Medium; Accessible.ignored: true }
                        Label { anchors.right: parent.right; text: faixa.modelData.valor; opacity: faixa.modelData.neutro ? 0.72 : 1; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); font.weight: Font.DemiBold; Accessible.ignored: true }
                    }
                    Item {
                        width: parent.width
                        height: 4
                        Rectangle { anchors.fill: parent; radius: 2; color: Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.16) }
                        Rectangle { visible: !faixa.modelData.neutro; height: 4; radius: 2; width: parent.width * faixa.modelData.fracao; color: folha.cor(faixa.modelData.cor) }
                    }
                    Label {
                        visible: faixa.modelData.reinicia !== ""
                        text: Idioma.t("Reinicia") + " " + faixa.modelData.reinicia
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(10.5)
                        Accessible.ignored: true
                    }
                }
            }
            // Credits, when the house manages usage.
            Rectangle { visible: folha.vm !== null && folha.vm.peloVexora; width: parent.width; height: 1; color: Tema.contornoVariante }
            LinhaDeBotao {
                id: credito
                objectName: "uso-creditos"
                visible: folha.vm !== null && folha.vm.peloVexora
                width: parent.width
                height: linhaCredito.implicitHeight + 12
                readonly property var dados: folha.vm ? folha.vm.credito : ({})
                Accessible.name: Idioma.t("Créditos") + ": " + (dados.valor || "") + (dados.explicacao ? ". " + dados.explicacao : "")
                onClicked: folha.vm.abrirCreditos()
                background: Rectangle { radius: 8; color: credito.visualFocus ? Tema.foco : credito.hovered ? Tema.pairar : "transparent" }
                contentItem: Item {}
                Column {
                    id: linhaCredito
                    x: credito.leftPadding
                    y: 6
                    width: credito.width - credito.leftPadding - credito.rightPadding
                    Item {
                        width: parent.width
                        height: 22
                        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "ingresso"; cor: credito.dados.negativo ? Tema.erro : Tema.sobreSuperficieVariante; lado: 16 }
                        Label { x: 26; anchors.verticalCenter: parent.verticalCenter; text: Idioma.t("Créditos"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold; Accessible.ignored: true }
                        Label { objectName: "uso-saldo"; anchors { right: parent.right; rightMargin: 18; verticalCenter: parent.verticalCenter } text: credito.dados.valor || ""; color: credito.dados.negativo ? Tema.erro : Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.bold: true; Accessible.ignored: true }
                        Label { anchors { right: parent.right; verticalCenter: parent.verticalCenter } text: "\u203A"; color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                    }
                    Label {
                        objectName: "uso-explicacao"
                        visible: text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: credito.dados.explicacao || ""
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        lineHeight: 1.3
                        Accessible.ignored: true
                    }
                }
            }
            Botao {
                objectName: "uso-detalhamento"
                visible: folha.vm !== null && folha.vm.peloVexora
                enabled: folha.vm !== null && folha.vm.podeDetalhar
                flat: true
                icone: "abrirFora"
                text: Idioma.t("Ver detalhamento")
                Accessible.name: Idioma.t("Ver detalhamento")
                onClicked: folha.vm.detalhar()
            }
        }
    }
}
