import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// The review of one agentic turn: its changed files one at a time and hunk
// by hunk under the turn's checkpoint, the turn's activity and the final
// summary with the Git panel. Every step goes through the review model.
Popup {
    id: dialogo
    objectName: "revisaoDeCodigo"
    property var revisao: null
    readonly property real larguraDaJanela: parent ? parent.width : 1000
    readonly property real alturaDaJanela: parent ? parent.height : 700
    readonly property bool compacta: larguraDaJanela < 720
    readonly property int margem: compacta ? 6 : 24
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: compacta ? larguraDaJanela - 2 * margem : Math.min(Math.max(larguraDaJanela, 720), 1320) - 2 * margem
    height: compacta ? alturaDaJanela - 2 * margem : Math.min(Math.max(alturaDaJanela, 560), 860) - 2 * margem
    x: (larguraDaJanela - width) / 2
    y: (alturaDaJanela - height) / 2
    background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo; border.color: Tema.contornoVariante }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.highlight: Tema.primaria
    palette.highlightedText: Tema.sobrePrimaria

    onOpened: abaArquivos.forceActiveFocus()
    onClosed: if (revisao) revisao.fechar()

    readonly property color corAdicionada: Tema.escuro ? "#6FCF97" : "#1E7B45"
    readonly property color corRemovida: Tema.escuro ? "#EB8686" : "#B3261E"
    readonly property color corMovida: Tema.escuro ? "#8AB4F8" : "#315A9B"
    function corDaLinha(tipo) {
        if (tipo === "adicionada") return corAdicionada
        if (tipo === "removida") return corRemovida
        if (tipo === "movidaDe" || tipo === "movidaPara") return corMovida
        return Tema.sobreSuperficieVariante
    }
    function fundoDaLinha(tipo) {
        if (tipo === "contexto") return "transparent"
        const c = corDaLinha(tipo)
        return Qt.rgba(c.r, c.g, c.b, tipo === "adicionada" || tipo === "removida" ? 0.12 : 0.10)
    }

    Connections {
        target: dialogo.revisao
        function onBarra(texto) { barra.mostrar(texto) }
    }
    Connections {
        target: dialogo.revisao ? dialogo.revisao.perguntaDoDesfazer : null
        function onAbrir() { (perguntaDoDesfazer.popup() as Dialog).open() }
    }
    SobDemanda {
        id: perguntaDoDesfazer
        sourceComponent: Component {
            DialogoDoDesfazer { pergunta: dialogo.revisao ? dialogo.revisao.perguntaDoDesfazer : null }
        }
    }

    Item {
        id: miolo
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: Idioma.t("Revisão das alterações")
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: dialogo.compacta ? 10 : 16
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Label { text: "±"; font.pixelSize: Tema.tamanho(22); color: Tema.primaria; Accessible.ignored: true }
                Column {
                    Layout.fillWidth: true
                    Text {
                        font.family: Tema.familia
                        objectName: "tituloDaRevisao"
                        text: Idioma.t("Revisão das alterações")
                        font.bold: true
                        font.pixelSize: Tema.tamanho(17)
                        color: Tema.sobreSuperficie
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        objectName: "subtituloDaRevisao"
                        text: Idioma.contagem(dialogo.revisao ? dialogo.revisao.total : 0, "arquivo protegido pelo checkpoint", "arquivos protegidos pelo checkpoint")
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Botao {
                    objectName: "desfazerTurnoNaRevisao"
                    visible: dialogo.revisao !== null && dialogo.revisao.podeDesfazerTurno
                    enabled: !(dialogo.revisao && dialogo.revisao.perguntaDoDesfazer.ocupada)
                    icone: "desfazer"
                    text: Idioma.t("Desfazer alterações deste turno")
                    flat: true
                    Accessible.name: Idioma.t("Desfazer alterações deste turno")
                    onClicked: dialogo.revisao.perguntarDesfazer()
                }
                Botao {
                    objectName: "fecharRevisao"
                    icone: "fechar"
                    flat: true
                    Accessible.name: Idioma.t("Fechar")
                    ToolTip.visible: hovered
                    ToolTip.text: Idioma.t("Fechar")
                    onClicked: dialogo.close()
                }
            }
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: abas.implicitHeight
                contentWidth: abas.implicitWidth
                interactive: dialogo.compacta
                clip: true
                BarraDeAbas {
                    id: abas
                    objectName: "abasDaRevisao"
                    width: dialogo.compacta ? implicitWidth : miolo.width - 32
                    background: Rectangle { color: "transparent" }
                    AbaVexora { id: abaArquivos; objectName: "abaArquivos"; text: Idioma.t("Arquivos") + " " + (dialogo.revisao ? dialogo.revisao.total : 0); width: implicitWidth + 24 }
                    AbaVexora { objectName: "abaAtividade"; text: Idioma.t("Atividade"); width: implicitWidth + 24 }
                    AbaVexora { objectName: "abaResumo"; text: Idioma.t("Resumo final"); width: implicitWidth + 24 }
                }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: abas.currentIndex
                // Arquivos
                RowLayout {
                    spacing: 0
                    ColumnLayout {
                        objectName: "listaDeArquivos"
                        visible: !dialogo.compacta
                        Layout.preferredWidth: 290
                        Layout.maximumWidth: 290
                        Layout.fillWidth: false
                        Layout.fillHeight: true
                        spacing: 6
                        CampoDeTexto {
                            id: filtro
                            objectName: "filtroDeArquivos"
                            Layout.fillWidth: true
                            Layout.rightMargin: 8
                            placeholderText: Idioma.t("Filtrar arquivos")
                            Accessible.name: Idioma.t("Filtrar arquivos")
                            // Its own colours: a popup's children keep the palette of the
                            // theme they opened in.
                            color: Tema.sobreSuperficie
                            placeholderTextColor: Tema.sobreSuperficieVariante
                            background: Rectangle { implicitHeight: 32; radius: 8; color: Tema.superficieAlta; border.color: filtro.activeFocus ? Tema.primaria : "transparent" }
                            onTextChanged: if (dialogo.revisao) dialogo.revisao.filtro = text
                        }
                        ListView {
                            id: lista
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            model: dialogo.revisao ? dialogo.revisao.arquivos : []
                            activeFocusOnTab: true
                            keyNavigationEnabled: true
                            Accessible.role: Accessible.List
                            Accessible.name: Idioma.t("Arquivos alterados")
                            Keys.onReturnPressed: if (currentIndex >= 0) dialogo.revisao.selecionar(model[currentIndex].caminho)
                            Keys.onEnterPressed: if (currentIndex >= 0) dialogo.revisao.selecionar(model[currentIndex].caminho)
                            delegate: LinhaVexora {
                                id: linha
                                required property var modelData
                                required property int index
                                objectName: "arquivo-" + modelData.base
                                width: ListView.view.width - 8
                                highlighted: modelData.selecionado
                                focusPolicy: Qt.NoFocus
                                // The review marker's raw word.
                                ToolTip.visible: hovered && modelData.revisao !== "pendente"
                                ToolTip.text: modelData.revisao
                                onClicked: dialogo.revisao.selecionar(modelData.caminho)
                                Accessible.role: Accessible.ListItem
                                Accessible.name: modelData.base + ", " + modelData.pasta + ", " + Idioma.t(modelData.estado) +
                                                 (modelData.revisao !== "pendente" ? ", " + modelData.revisao : "")
                                Accessible.onPressAction: dialogo.revisao.selecionar(modelData.caminho)
                                background: Rectangle {
                                    radius: 8
                                    color: linha.highlighted ? Tema.foco : linha.hovered ? Tema.pairar : "transparent"
                                    border.color: linha.ListView.isCurrentItem && lista.activeFocus ? Tema.primaria : "transparent"
                                }
                                contentItem: RowLayout {
                                    spacing: 8
                                    Icone {
                                        objectName: "icone-" + linha.modelData.estado
                                        nome: linha.modelData.estado === "novo" ? "somar" : linha.modelData.estado === "apagado" ? "lixeira" : "lapis"
                                        cor: Tema.sobreSuperficieVariante
                                        lado: 16
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        Label { width: parent.width; text: linha.modelData.base; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.pixelSize: Tema.tamanho(13); textFormat: Text.PlainText; Accessible.ignored: true }
                                        Label { width: parent.width; text: linha.modelData.pasta; elide: Text.ElideMiddle; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); textFormat: Text.PlainText; Accessible.ignored: true }
                                    }
                                    Icone {
                                        objectName: "marcador-" + linha.modelData.revisao
                                        visible: linha.modelData.revisao !== "pendente"
                                        nome: linha.modelData.revisao === "aceita" ? "certo" : "desfazer"
                                        cor: linha.modelData.revisao === "aceita" ? dialogo.corAdicionada : Tema.sobreSuperficieVariante
                                        lado: 16
                                    }
                                }
                            }
                        }
                    }
                    Rectangle { visible: !dialogo.compacta; Layout.preferredWidth: 1; Layout.fillHeight: true; color: Tema.contornoVariante }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.leftMargin: dialogo.compacta ? 0 : 12
                        spacing: 8
                        ListaSuspensa {
                            objectName: "arquivoEmRevisao"
                            visible: dialogo.compacta
                            Layout.fillWidth: true
                            model: dialogo.revisao ? dialogo.revisao.todos : []
                            currentIndex: dialogo.revisao ? dialogo.revisao.indiceSelecionado : -1
                            displayText: Idioma.t("Arquivo em revisão") + ": " + currentText
                            palette.button: Tema.superficieAlta
                            palette.buttonText: Tema.sobreSuperficie
                            Accessible.name: Idioma.t("Arquivo em revisão")
                            onActivated: (i) => dialogo.revisao.selecionar(dialogo.revisao.caminhoDe(i))
                        }
                        VistaDoArquivo {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            revisao: dialogo.revisao
                            dialogo: dialogo
                            camada: miolo
                        }
                    }
                }
                AtividadeDaRevisao { revisao: dialogo.revisao }
                ResumoDaRevisao { revisao: dialogo.revisao; camada: miolo }
            }
        }
        BarraPassageira {
            id: barra
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            z: 10
        }
    }
}
