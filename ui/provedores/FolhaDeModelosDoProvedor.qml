import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Provedores

// A model sheet of the provider page: the default model's (radio rows of
// ids; a choice closes it) or the visible models' (check rows of readable
// names, "Marcar todos", "Desmarcar todos", the count and "Aplicar"). A
// panel of its own size on a wide window; on a narrow one it takes most of
// the height from the bottom.
DialogoVexora {
    id: folhaDialogo
    property ModelosDaFolha folha: null
    property bool largo: true
    property bool comSelecao: false
    property real alturaDoPainel: 560
    signal escolhido(string id)
    signal aplicado(var lista)

    // The list row's look, for the rows that are check boxes or radio buttons.
    component FundoDaLinha: Rectangle {
        property bool baixo: false
        property bool pairando: false
        property bool realce: false
        implicitWidth: 100
        implicitHeight: 40
        color: baixo || realce ? Tema.foco : pairando ? Tema.pairar : "transparent"
    }
    component ConteudoDaLinha: Row {
        id: conteudo
        property string icone
        property string texto
        property real largura
        spacing: 10
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: conteudo.icone
            cor: Tema.primaria
            lado: 18
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: conteudo.largura
            text: conteudo.texto
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.ignored: true
        }
    }

    readonly property real _alturaDaJanela: _janela ? _janela.height : alturaDoPainel
    width: largo ? Math.min(520, larguraMaxima) : (_janela ? _janela.width : 520)
    height: largo ? Math.min(alturaDoPainel, alturaMaxima) : Math.round(_alturaDaJanela * 0.92)
    x: _janela ? (_janela.width - width) / 2 : 0
    y: _janela ? (largo ? (_janela.height - height) / 2 : _janela.height - height) : 0
    margemDaJanela: largo ? 16 : 0
    closePolicy: Popup.CloseOnEscape
    title: comSelecao ? Idioma.t("Modelos que aparecem") : Idioma.t("Modelo padrão")
    focoInicial: filtro

    onAboutToShow: filtro.text = ""
    // The room between the title and the answers.
    readonly property real alturaUtil: height - topPadding - bottomPadding - (header ? header.height : 0)
                                       - (footer && footer.visible ? footer.height : 0)

    Column {
        id: corpo
        width: folhaDialogo.availableWidth
        height: folhaDialogo.alturaUtil
        spacing: 10
        Label {
            visible: folhaDialogo.comSelecao
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("Escolha quais modelos aparecem no seletor.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
        }
        CampoDeTexto {
            id: filtro
            objectName: "filtroDeModelos"
            width: parent.width
            placeholderText: Idioma.t("Filtrar modelos")
            color: Tema.sobreSuperficie
            placeholderTextColor: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            Accessible.name: Idioma.t("Filtrar modelos")
            onTextChanged: if (folhaDialogo.folha) folhaDialogo.folha.filtro = text
            Keys.onDownPressed: lista.forceActiveFocus()
            background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: filtro.activeFocus ? Tema.primaria : "transparent" }
        }
        Row {
            visible: folhaDialogo.comSelecao
            spacing: 8
            Botao {
                objectName: "marcarTodos"
                text: Idioma.t("Marcar todos")
                onClicked: folhaDialogo.folha.marcarTodos()
            }
            Botao {
                objectName: "desmarcarTodos"
                text: Idioma.t("Desmarcar todos")
                onClicked: folhaDialogo.folha.desmarcarTodos()
            }
            Label {
                objectName: "contadorDeVisiveis"
                anchors.verticalCenter: parent.verticalCenter
                text: folhaDialogo.folha ? folhaDialogo.folha.contador : ""
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        ListView {
            id: lista
            objectName: "listaDeModelos"
            width: parent.width
            height: corpo.height - y - (rodapeDaFolha.visible ? rodapeDaFolha.height + 10 : 0)
            clip: true
            model: folhaDialogo.folha
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            ScrollBar.vertical: BarraDeRolagem {}
            Accessible.role: Accessible.List
            Accessible.name: folhaDialogo.title
            // Check boxes or radio buttons, drawn as the list's rows: the
            // sheet's model holds the marks, a press only asks for a change.
            delegate: folhaDialogo.comSelecao ? linhaDeMarcar : linhaDeEscolha
        }
        Component {
            id: linhaDeMarcar
            CaixaDeMarcar {
                id: linha
                required property int index
                required property string rotulo
                required property bool marcado
                required property string idDoModelo
                objectName: "modelo-" + idDoModelo
                width: lista.width
                horizontalPadding: 12
                verticalPadding: 8
                indicator: null
                // A click keeps the mark (a check box that is not checkable
                // reads as a push button): the model changes it.
                nextCheckState: function() { return linha.checkState }
                checked: marcado
                text: rotulo
                Accessible.checkable: true
                Accessible.checked: marcado
                Accessible.onPressAction: linha.clicked()
                Accessible.onToggleAction: linha.clicked()
                onClicked: folhaDialogo.folha.alternar(index)
                background: FundoDaLinha {
                    baixo: linha.down
                    pairando: linha.hovered
                    realce: linha.ListView.isCurrentItem && lista.activeFocus
                }
                contentItem: ConteudoDaLinha { icone: linha.marcado ? "caixaMarcada" : "caixaVazia"; texto: linha.rotulo; largura: lista.width - 60 }
            }
        }
        Component {
            id: linhaDeEscolha
            BotaoDeOpcao {
                id: linha
                required property string idDoModelo
                readonly property bool atual: idDoModelo === folhaDialogo.folha.atual
                objectName: "modelo-" + idDoModelo
                width: lista.width
                horizontalPadding: 12
                verticalPadding: 8
                indicator: null
                checkable: false
                autoExclusive: false
                checked: atual
                text: idDoModelo
                Accessible.checkable: true
                Accessible.checked: atual
                Accessible.onPressAction: linha.clicked()
                Accessible.onToggleAction: linha.clicked()
                onClicked: {
                    folhaDialogo.escolhido(idDoModelo)
                    folhaDialogo.close()
                }
                background: FundoDaLinha {
                    baixo: linha.down
                    pairando: linha.hovered
                    realce: linha.ListView.isCurrentItem && lista.activeFocus
                }
                contentItem: ConteudoDaLinha { icone: linha.atual ? "certo" : "circulo"; texto: linha.idDoModelo; largura: lista.width - 60 }
            }
        }
        Text {
            id: rodapeDaFolha
            objectName: "nenhumModeloMarcado"
            visible: folhaDialogo.comSelecao && folhaDialogo.folha && folhaDialogo.folha.selecionados === 0
            text: Idioma.t("Marque pelo menos um modelo.")
            color: Tema.erro
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    footer: BotoesDoDialogo {
        visible: folhaDialogo.comSelecao
        Botao {
            objectName: "aplicarVisiveis"
            highlighted: true
            enabled: folhaDialogo.folha && folhaDialogo.folha.selecionados > 0
            text: Idioma.t("Aplicar")
            onClicked: {
                folhaDialogo.aplicado(folhaDialogo.folha.resultado())
                folhaDialogo.close()
            }
        }
        Botao {
            objectName: "cancelarVisiveis"
            text: Idioma.t("Cancelar")
            onClicked: folhaDialogo.close()
        }
    }
}
