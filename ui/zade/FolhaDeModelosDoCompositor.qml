import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The model sheet: every provider with its models, the reasoning card when
// the conversation's model lets the person choose, a filter, each
// provider's refresh and the way to the provider settings. Choosing a model
// closes it; choosing a level keeps it open.
Popup {
    id: folha
    objectName: "folhaDeModelos"
    property ZadePageState estado
    // Set by the opener; the sheet acts on the current conversation otherwise.
    property string conversaId: ""
    signal aviso(string texto)
    width: Math.min(380, (parent && parent.Window.window ? parent.Window.window.width : 400) - 16)
    height: Math.min(580, corpo.implicitHeight + 24)
    padding: 12
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 16; color: Tema.superficie; border.color: Tema.contornoVariante }

    // The sheet's rows and state, made fresh at each opening by the page.
    property var vm: null
    function soltar() {
        const o = vm
        vm = null
        if (o) o.destroy()
    }
    onAboutToShow: {
        soltar()
        vm = folha.estado.novaFolhaDeModelos(folha.conversaId)
        vm.fechar.connect(folha.close)
        vm.aviso.connect(folha.aviso)
        vm.abrir()
    }
    onOpened: botaoFiltro.forceActiveFocus()
    onClosed: soltar()

    Column {
        id: corpo
        objectName: "seletor-modelo-e-raciocinio"
        width: folha.availableWidth
        spacing: 8
        Item {
            width: parent.width
            height: cabecalho.implicitHeight
            Column {
                id: cabecalho
                width: parent.width - 80
                Text {
                    text: Idioma.t("Modelo")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(15)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    objectName: "seletor-modelo-resumo"
                    width: parent.width
                    text: folha.vm ? folha.vm.resumo : ""
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                BotaoDeFerramenta {
                    id: botaoFiltro
                    objectName: "seletor-buscar-modelo"
                    icone: folha.vm && folha.vm.filtroVisivel ? "buscaFechar" : "busca"
                    corDoIcone: folha.vm && folha.vm.filtroVisivel ? Tema.primaria : Tema.sobreSuperficie
                    dica: Idioma.t("Filtrar modelo")
                    Accessible.name: Idioma.t("Filtrar modelo")
                    onClicked: folha.vm.alternarFiltro()
                }
                BotaoDeFerramenta {
                    objectName: "seletor-fechar"
                    icone: "fechar"
                    dica: Idioma.t("Fechar")
                    Accessible.name: Idioma.t("Fechar")
                    onClicked: folha.close()
                }
            }
        }
        CartaoDeRaciocinio {
            visible: folha.vm !== null && folha.vm.temCartao
            width: parent.width
            estado: folha.estado
            niveis: folha.vm ? folha.vm.niveis : []
            nivelAtual: folha.vm ? folha.vm.nivelAtual : ""
            nivelPadrao: folha.vm ? folha.vm.nivelPadrao : ""
            rotuloDoModelo: folha.vm ? folha.vm.rotuloDoCartao : ""
            onNivelEscolhido: (n) => folha.vm.escolherNivel(n)
            onLinhaDoModelo: folha.vm.abrirSecaoDaConversa()
        }
        CampoDeTexto {
            id: campoFiltro
            objectName: "seletor-campo-busca"
            visible: folha.vm !== null && folha.vm.filtroVisivel
            width: parent.width
            placeholderText: Idioma.t("Filtrar modelo")
            leftPadding: 30
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.name: Idioma.t("Filtrar modelo")
            onVisibleChanged: if (visible) { text = ""; forceActiveFocus() }
            onTextChanged: if (folha.vm) folha.vm.filtro = text
            Icone { x: 10; anchors.verticalCenter: parent.verticalCenter; nome: "busca"; cor: Tema.sobreSuperficieVariante; lado: 16 }
        }
        Label {
            objectName: "seletor-erro"
            visible: text !== ""
            width: parent.width
            text: folha.vm ? folha.vm.erro : ""
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: Tema.erro
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
        ListView {
            id: lista
            objectName: "seletor-lista-de-modelos"
            width: parent.width
            // As tall as the rows within the sheet's 580 px.
            height: Math.min(contentHeight, 580 - 24 - y - rodape.implicitHeight - 8)
            clip: true
            model: folha.vm
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: BarraDeRolagem {}
            delegate: LinhaDeBotao {
                id: linha
                required property int index
                required property string tipo
                required property string provedor
                required property string modelo
                required property string chave
                required property string titulo
                required property string detalhe
                required property var selos
                required property bool aberto
                required property bool carregando
                required property bool disponivel
                required property bool selecionado
                required property string situacao
                objectName: chave
                width: lista.width
                height: tipo === "provedor" ? 40 : tipo === "modelo" ? (detalhe !== "" ? 50 : 36) : 36
                highlighted: selecionado
                // Reached by Tab; a click leaves the keyboard in the search field.
                // No models yet: the row is its sentence and its own button, not a button itself.
                focusPolicy: tipo === "vazio" ? Qt.NoFocus : Qt.TabFocus
                hoverEnabled: tipo !== "vazio"
                Accessible.ignored: tipo === "vazio"
                Accessible.name: tipo === "provedor" ? titulo + ", " + detalhe
                               : tipo === "modelo" ? titulo + (selos.length ? ", " + selos.join(", ") : "")
                                                     + (!disponivel ? ", " + Idioma.t("desligado") : "")
                                                     + (detalhe !== "" ? ", " + detalhe : "")
                                                     + (selecionado ? ", " + Idioma.t("selecionado") : "")
                               : titulo
                function acionar() {
                    if (tipo === "provedor") folha.vm.alternarSecao(provedor)
                    else if (tipo === "modelo") folha.vm.tocar(index)
                    else if (tipo === "mostrarTodos") folha.vm.alternarTodos(provedor)
                }
                onClicked: acionar()
                background: Rectangle {
                    radius: 10
                    color: linha.selecionado ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.07)
                         : linha.down || linha.visualFocus ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
                }
                contentItem: Item {}
                Item {
                    anchors { fill: parent; leftMargin: linha.leftPadding; rightMargin: linha.rightPadding }
                    // A provider's header.
                    Row {
                        visible: linha.tipo === "provedor"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: 8
                        Rectangle {
                            width: 22; height: 22; radius: 6
                            color: Tema.superficieAlta
                            anchors.verticalCenter: parent.verticalCenter
                            Label { anchors.centerIn: parent; text: linha.titulo.charAt(0); color: Tema.primaria; font.bold: true; Accessible.ignored: true }
                        }
                        Label {
                            width: Math.min(implicitWidth, parent.width - contagem.implicitWidth - 100)
                            anchors.verticalCenter: parent.verticalCenter
                            text: linha.titulo
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13.5)
                            font.weight: Font.DemiBold
                        }
                        Label {
                            id: contagem
                            anchors.verticalCenter: parent.verticalCenter
                            text: linha.detalhe
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                        }
                    }
                    Row {
                        visible: linha.tipo === "provedor"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        IndicadorDeEspera {
                            objectName: "carregando-" + linha.provedor
                            visible: linha.carregando
                            running: visible
                            width: 22; height: 22
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.name: Idioma.t("Atualizando")
                        }
                        BotaoDeFerramenta {
                            objectName: "atualizar-" + linha.provedor
                            visible: !linha.carregando
                            icone: "atualizar"
                            dica: Idioma.t("Atualizar lista")
                            Accessible.name: Idioma.t("Atualizar lista")
                            onClicked: folha.vm.atualizar(linha.provedor)
                        }
                        Icone {
                            nome: linha.aberto ? "acima" : "abaixo"
                            cor: Tema.sobreSuperficieVariante
                            lado: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    // A model.
                    Rectangle {
                        visible: linha.tipo === "modelo"
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7; height: 7; radius: 3.5
                        color: linha.situacao === "nenhum" ? "transparent" : linha.disponivel ? "#16A34A" : "#94A3B8"
                        border.width: linha.situacao === "nenhum" ? 1 : 0
                        border.color: Tema.sobreSuperficieVariante
                    }
                    Column {
                        visible: linha.tipo === "modelo"
                        x: 20
                        width: parent.width - 44
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Row {
                            spacing: 5
                            width: parent.width
                            Label {
                                id: rotuloDoModelo
                                width: Math.min(implicitWidth, parent.width - selosDoModelo.implicitWidth - 5)
                                text: linha.titulo
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: linha.disponivel ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                font.weight: linha.selecionado ? Font.Bold : Font.Medium
                            }
                            Row {
                                id: selosDoModelo
                                spacing: 4
                                anchors.verticalCenter: parent.verticalCenter
                                Repeater {
                                    model: linha.tipo === "modelo" ? linha.selos.concat(linha.situacao === "off" ? [Idioma.t("desligado")] : []) : []
                                    delegate: Rectangle {
                                        required property string modelData
                                        width: Math.min(120, seloTexto.implicitWidth + 10)
                                        height: 16
                                        radius: 8
                                        color: Tema.escuro ? "#3A2F4A" : "#F3E8FF"
                                        Label {
                                            id: seloTexto
                                            anchors.centerIn: parent
                                            width: Math.min(implicitWidth, 110)
                                            text: parent.modelData
                                            elide: Text.ElideRight
                                            textFormat: Text.PlainText
                                            color: Tema.sobreSuperficieVariante
                                            font.family: Tema.familia
                                            font.pixelSize: Tema.tamanho(10)
                                        }
                                    }
                                }
                            }
                        }
                        Label {
                            visible: linha.detalhe !== ""
                            width: parent.width
                            text: linha.detalhe
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                        }
                    }
                    Icone {
                        visible: linha.tipo === "modelo" && linha.selecionado
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        nome: "certo"
                        cor: Tema.primaria
                        lado: 17
                    }
                    // No models yet, and the show-all toggle.
                    Label {
                        visible: linha.tipo === "vazio" || linha.tipo === "mostrarTodos"
                        x: linha.tipo === "vazio" ? 20 : 30
                        anchors.verticalCenter: parent.verticalCenter
                        text: (linha.tipo === "mostrarTodos" ? (linha.aberto ? "\u25B2  " : "\u25BC  ") : "") + linha.titulo
                        color: linha.tipo === "vazio" ? Tema.sobreSuperficieVariante : Tema.primaria
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                    }
                    Botao {
                        visible: linha.tipo === "vazio"
                        objectName: "buscar-" + linha.provedor
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Buscar")
                        flat: true
                        onClicked: folha.vm.atualizar(linha.provedor)
                    }
                }
            }
        }
        Flow {
            id: rodape
            width: parent.width
            spacing: 8
            Botao {
                objectName: "seletor-gerenciar-provedores"
                flat: true
                icone: "ajustes"
                text: Idioma.t("Gerenciar provedores")
                Accessible.name: Idioma.t("Gerenciar provedores")
                onClicked: folha.vm.gerenciarProvedores()
            }
            Botao {
                objectName: "seletor-adicionar-provedor"
                flat: true
                text: "+  " + Idioma.t("Adicionar provedor")
                Accessible.name: Idioma.t("Adicionar provedor")
                onClicked: folha.vm.adicionarProvedor()
            }
        }
    }
}
