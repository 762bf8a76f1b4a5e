import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Operacoes

// "Relatos": the latest problem reports, what waits for the administrator,
// the filters, and each decision asked before it goes.
Rectangle {
    id: pagina
    objectName: "RelatosAdminPage"
    color: Tema.fundo
    signal abrirPagina(string fonte, string titulo)
    readonly property RelatosAdminPageState estado: vm
    function focar() {
        const h = lista.headerItem
        if (h) h.forceActiveFocus()
    }

    RelatosAdminPageState {
        id: vm
        onPerguntaMudou: if (vm.perguntando) (dialogoSob.popup() as DialogoVexora).open()
        onBarra: (texto) => barra.mostrar(texto)
    }

    ListView {
        id: lista
        objectName: "relatos-lista"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        currentIndex: -1
        keyNavigationEnabled: false
        onCountChanged: currentIndex = -1
        bottomMargin: 24
        model: vm.carregando ? null : vm.linhas
        readonly property real larguraDoMiolo: Math.min(width, 1040)
        header: FocusScope {
            width: lista.width // qmllint disable unqualified
            onActiveFocusChanged: if (activeFocus) atualizar.forceActiveFocus()
            implicitHeight: topo.implicitHeight + 14
            Column {
                id: topo
                x: (lista.width - lista.larguraDoMiolo) / 2 + 16 // qmllint disable unqualified
                y: 10
                width: lista.larguraDoMiolo - 32 // qmllint disable unqualified
                spacing: 8
                Item {
                    width: parent.width
                    implicitHeight: atualizar.implicitHeight
                    Text {
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Relatos")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(20)
                        font.weight: Font.Black
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "relatos-atualizar"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        enabled: !vm.carregando // qmllint disable unqualified
                        icone: "atualizar"
                        font.pixelSize: Tema.tamanho(17)
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar() // qmllint disable unqualified
                    }
                }
                AdminMetricGrid {
                    objectName: "relatos-contadores"
                    width: parent.width
                    maximo: 3
                    prefixo: "relatos-contador"
                    metricas: vm.metricas // qmllint disable unqualified
                    onTocada: (i) => {
                        if (i === 0) vm.filtroStatus = "aguardando"
                        else if (i === 1) vm.filtroStatus = "aprovados"
                        else vm.filtroPrioridade = "alta"
                    }
                }
                Item {
                    width: parent.width
                    implicitHeight: Math.max(espera.implicitHeight, soDeste.implicitHeight)
                    Label {
                        id: espera
                        objectName: "relatos-espera"
                        anchors { left: parent.left; right: rotuloDoApp.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: vm.linhaDeEspera // qmllint disable unqualified
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Label {
                        id: rotuloDoApp
                        anchors { right: soDeste.left; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("só deste app")
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                    Interruptor {
                        id: soDeste
                        objectName: "relatos-so-deste-app"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        checked: vm.soDesteApp // qmllint disable unqualified
                        Accessible.name: Idioma.t("só deste app")
                        onToggled: { vm.soDesteApp = checked; checked = Qt.binding(() => vm.soDesteApp) } // qmllint disable unqualified
                    }
                }
                Rectangle {
                    width: parent.width
                    implicitHeight: 42
                    radius: Tema.raioDoCampo
                    color: Tema.superficie
                    border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
                    Icone {
                        id: lupa
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        nome: "busca"
                        cor: Tema.sobreSuperficieVariante
                        lado: Tema.tamanho(16)
                    }
                    CampoDeTexto {
                        id: campo
                        objectName: "relatos-busca"
                        anchors { left: lupa.right; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 6; rightMargin: 8 }
                        placeholderText: Idioma.t("Buscar por título, descrição, pessoa ou origem")
                        text: vm.busca // qmllint disable unqualified
                        onTextEdited: vm.busca = text // qmllint disable unqualified
                        background: null
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        Accessible.name: Idioma.t("Buscar por título, descrição, pessoa ou origem")
                    }
                }
                Flickable {
                    width: parent.width
                    height: estados.implicitHeight
                    contentWidth: estados.implicitWidth
                    clip: true
                    Row {
                        id: estados
                        spacing: 8
                        Repeater {
                            model: ["aguardando", "aprovados", "encerrados", "todos"]
                            delegate: Botao {
                                required property string modelData
                                objectName: "relatos-status-" + modelData
                                checkable: true
                                checked: vm.filtroStatus === modelData // qmllint disable unqualified
                                highlighted: checked
                                text: Idioma.t(modelData)
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: text
                                onClicked: { vm.filtroStatus = modelData; checked = Qt.binding(() => vm.filtroStatus === modelData) } // qmllint disable unqualified
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    implicitHeight: Math.max(prioridades.implicitHeight, resultado.implicitHeight)
                    Label {
                        id: rotuloDaPrioridade
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Prioridade:")
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                    Flickable {
                        anchors { left: rotuloDaPrioridade.right; leftMargin: 8; right: resultado.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        height: prioridades.implicitHeight
                        contentWidth: prioridades.implicitWidth
                        clip: true
                        Row {
                            id: prioridades
                            spacing: 6
                            Repeater {
                                model: [{ valor: "todas", rotulo: Idioma.t("Todas") }, { valor: "alta", rotulo: Idioma.t("Alta") },
                                        { valor: "normal", rotulo: Idioma.t("Normal") }]
                                delegate: Botao {
                                    required property var modelData
                                    objectName: "relatos-prioridade-" + modelData.valor
                                    checkable: true
                                    checked: vm.filtroPrioridade === modelData.valor // qmllint disable unqualified
                                    highlighted: checked
                                    text: modelData.rotulo
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: Idioma.t("Prioridade:") + " " + text
                                    onClicked: { vm.filtroPrioridade = modelData.valor; checked = Qt.binding(() => vm.filtroPrioridade === modelData.valor) } // qmllint disable unqualified
                                }
                            }
                        }
                    }
                    AdminStatusTag {
                        id: resultado
                        objectName: "relatos-resultado"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        texto: vm.resultado // qmllint disable unqualified
                        tom: "neutral"
                    }
                }
                Text {
                    objectName: "relatos-erro"
                    visible: vm.erro !== "" // qmllint disable unqualified
                    width: parent.width
                    text: vm.erro // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tema.erro
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                IndicadorDeEspera {
                    objectName: "relatos-carregando"
                    visible: vm.carregando // qmllint disable unqualified
                    running: visible
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Label {
                    objectName: "relatos-nenhum"
                    visible: !vm.carregando && vm.nRelatos === 0 // qmllint disable unqualified
                    width: parent.width
                    topPadding: 28
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Nenhum relato por aqui ainda.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    objectName: "relatos-filtrados"
                    visible: !vm.carregando && vm.nRelatos > 0 && vm.nVisiveis === 0 // qmllint disable unqualified
                    width: parent.width
                    topPadding: 28
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Nenhum relato corresponde aos filtros.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        delegate: LinhaDeRelato {
            required property var relato
            required property int index
            objectName: "relato-" + index
            x: (lista.width - lista.larguraDoMiolo) / 2 + 8 // qmllint disable unqualified
            width: lista.larguraDoMiolo - 16 // qmllint disable unqualified
            dados: relato
            onDecidir: (acao) => vm.pedirDecisao(index, acao) // qmllint disable unqualified
        }
    }

    SobDemanda {
        id: dialogoSob
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "relatos-decisao"
                parent: Overlay.overlay
                x: (parent.width - width) / 2
                y: (parent.height - height) / 2
                width: Math.min(460, parent.width - 32)
                title: vm.perguntaTitulo // qmllint disable unqualified
                icone: vm.perguntaIcone // qmllint disable unqualified
                corDoIcone: Tema.primaria
                focoInicial: cancelar
                closePolicy: Popup.CloseOnEscape
                // Escape and "Cancelar" drop the question; "Confirmar" has
                // taken it before the dialog closes.
                onClosed: vm.cancelar() // qmllint disable unqualified
                contentItem: Label {
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    maximumLineCount: 8
                    elide: Text.ElideRight
                    text: vm.perguntaTexto // qmllint disable unqualified
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "relatos-confirmar"
                        highlighted: true
                        text: Idioma.t("Confirmar")
                        onClicked: {
                            vm.confirmar() // qmllint disable unqualified
                            dialogo.close()
                        }
                    }
                    Botao {
                        id: cancelar
                        objectName: "relatos-cancelar"
                        flat: true
                        text: Idioma.t("Cancelar")
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }

    BarraDaMesa {
        id: barra
        objectName: "relatos-barra"
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
