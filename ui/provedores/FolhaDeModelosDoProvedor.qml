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
            delegate: LinhaVexora {
                id: linha
                required property int index
                required property string idDoModelo
                required property string rotulo
                required property bool marcado
                width: lista.width
                highlighted: ListView.isCurrentItem && lista.activeFocus
                objectName: "modelo-" + idDoModelo
                Accessible.role: folhaDialogo.comSelecao ? Accessible.CheckBox : Accessible.RadioButton
                Accessible.name: folhaDialogo.comSelecao ? rotulo : idDoModelo
                Accessible.checkable: true
                Accessible.checked: folhaDialogo.comSelecao ? marcado : idDoModelo === folhaDialogo.folha.atual
                Accessible.onPressAction: linha.clicked()
                Accessible.onToggleAction: linha.clicked()
                contentItem: Row {
                    spacing: 10
                    Icone {
                        anchors.verticalCenter: parent.verticalCenter
                        nome: folhaDialogo.comSelecao ? (linha.marcado ? "caixaMarcada" : "caixaVazia")
                                                      : (linha.idDoModelo === folhaDialogo.folha.atual ? "certo" : "circulo")
                        cor: Tema.primaria
                        lado: 18
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: linha.width - 60
                        text: folhaDialogo.comSelecao ? linha.rotulo : linha.idDoModelo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                    }
                }
                onClicked: {
                    if (folhaDialogo.comSelecao) {
                        folhaDialogo.folha.alternar(index)
                    } else {
                        folhaDialogo.escolhido(idDoModelo)
                        folhaDialogo.close()
                    }
                }
                Keys.onReturnPressed: linha.clicked()
                Keys.onSpacePressed: linha.clicked()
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
