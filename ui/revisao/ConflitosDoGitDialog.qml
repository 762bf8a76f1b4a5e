import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// "Resolver conflitos": one conflicted file at a time, its current and
// incoming sides beside an editable result, saved as the person leaves it.
// Nothing is decided automatically.
Popup {
    id: dialogo
    objectName: "conflitosDoGit"
    property var conflitos: null
    readonly property real larguraDaJanela: parent ? parent.width : 1000
    readonly property real alturaDaJanela: parent ? parent.height : 700
    readonly property bool compacta: larguraDaJanela < 760
    readonly property int margem: compacta ? 6 : 24
    readonly property bool salvando: conflitos ? conflitos.salvando : false
    modal: true
    closePolicy: salvando ? Popup.NoAutoClose : Popup.CloseOnEscape
    padding: 0
    width: compacta ? larguraDaJanela - 2 * margem
                    : Math.min(Math.max(larguraDaJanela, 780), 1280, larguraDaJanela - 2 * margem)
    height: compacta ? alturaDaJanela - 2 * margem
                     : Math.min(Math.max(alturaDaJanela, 580), 840, alturaDaJanela - 2 * margem)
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

    function abrir(c) {
        conflitos = c
        resultado.text = ""
        open()
    }
    onOpened: arquivo.forceActiveFocus()
    // Escape and "Fechar" close alike; the model then returns nothing.
    onClosed: {
        if (conflitos) conflitos.fechar()
        conflitos = null
        resultado.text = ""
    }

    Connections {
        target: dialogo.conflitos
        function onPreencher(texto) {
            resultado.text = texto
            dialogo.conflitos.preenchido(resultado.text)
        }
        function onEncerrado() { dialogo.close() }
    }

    component Lado: Rectangle {
        id: lado
        property string titulo: ""
        property string texto: ""
        property string motivo: ""
        radius: 8
        color: "transparent"
        border.color: Tema.contornoVariante
        Accessible.role: Accessible.Grouping
        Accessible.name: titulo
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 1
            spacing: 0
            Text {
                font.family: Tema.familia
                Layout.margins: 8
                text: lado.titulo
                font.bold: true
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Tema.contornoVariante }
            AreaDeRolagem {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                AreaDeTexto {
                    objectName: "lado-" + lado.titulo
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    textFormat: TextEdit.PlainText
                    text: lado.motivo !== "" ? lado.motivo : lado.texto
                    font.family: lado.motivo !== "" ? Tema.familia : Tema.mono
                    font.italic: lado.motivo !== ""
                    font.pixelSize: Tema.tamanho(12)
                    color: lado.motivo !== "" ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
                    background: null
                    Accessible.name: lado.titulo
                }
            }
        }
    }

    Item {
        id: miolo
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: Idioma.t("Resolver conflitos")
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: dialogo.compacta ? 10 : 16
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icone { nome: "ramo"; lado: 24; cor: Tema.primaria }
                Column {
                    Layout.fillWidth: true
                    Text {
                        font.family: Tema.familia
                        objectName: "tituloDosConflitos"
                        text: Idioma.t("Resolver conflitos")
                        font.bold: true
                        font.pixelSize: Tema.tamanho(17)
                        color: Tema.sobreSuperficie
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        width: parent.width
                        text: Idioma.t("Escolha ou edite o resultado. Nada é decidido automaticamente.")
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Botao {
                    objectName: "fecharConflitos"
                    icone: "fechar"
                    flat: true
                    enabled: !dialogo.salvando
                    Accessible.name: Idioma.t("Fechar")
                    ToolTip.visible: hovered
                    ToolTip.text: Idioma.t("Fechar")
                    onClicked: dialogo.close()
                }
            }
            ListaSuspensa {
                id: arquivo
                objectName: "arquivoEmConflito"
                Layout.fillWidth: true
                enabled: !dialogo.salvando
                model: dialogo.conflitos ? dialogo.conflitos.arquivos : []
                currentIndex: dialogo.conflitos ? dialogo.conflitos.indiceSelecionado : -1
                displayText: Idioma.t("Arquivo em conflito") + ": " + currentText
                // Its own colours: a popup's children keep the palette of the
                // theme they opened in.
                palette.button: Tema.superficieAlta
                palette.buttonText: Tema.sobreSuperficie
                Accessible.name: Idioma.t("Arquivo em conflito") + ": " + currentText
                onActivated: (i) => dialogo.conflitos.selecionar(i)
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                IndicadorDeEspera {
                    objectName: "carregandoConflito"
                    anchors.centerIn: parent
                    visible: dialogo.conflitos !== null && dialogo.conflitos.carregando
                    running: visible
                    Accessible.name: Idioma.t("Carregando")
                }
                Label {
                    objectName: "conflitoIlegivel"
                    anchors.centerIn: parent
                    visible: dialogo.conflitos !== null && !dialogo.conflitos.carregando && !dialogo.conflitos.temConteudo
                    text: Idioma.t("Não consegui ler este conflito.")
                    color: Tema.sobreSuperficieVariante
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ColumnLayout {
                    anchors.fill: parent
                    visible: dialogo.conflitos !== null && !dialogo.conflitos.carregando && dialogo.conflitos.temConteudo
                    spacing: 8
                    GridLayout {
                        objectName: "ladosDoConflito"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredHeight: 4
                        columns: dialogo.compacta ? 1 : 2
                        columnSpacing: 8
                        rowSpacing: 8
                        Lado {
                            objectName: "ladoAtual"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 1
                            titulo: Idioma.t("Atual")
                            texto: dialogo.conflitos ? dialogo.conflitos.atual : ""
                            motivo: dialogo.conflitos ? dialogo.conflitos.motivoAtual : ""
                        }
                        Lado {
                            objectName: "ladoRecebido"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 1
                            titulo: Idioma.t("Recebido")
                            texto: dialogo.conflitos ? dialogo.conflitos.recebido : ""
                            motivo: dialogo.conflitos ? dialogo.conflitos.motivoRecebido : ""
                        }
                    }
                    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Tema.contornoVariante }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredHeight: 3
                        spacing: 4
                        Label { text: Idioma.t("Resultado final"); font.bold: true; color: Tema.sobreSuperficie; Accessible.ignored: true }
                        AreaDeRolagem {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            AreaDeTexto {
                                id: resultado
                                objectName: "resultadoDoConflito"
                                wrapMode: TextEdit.NoWrap
                                textFormat: TextEdit.PlainText
                                selectByMouse: true
                                readOnly: dialogo.salvando
                                font.family: Tema.mono
                                font.pixelSize: Tema.tamanho(12)
                                color: Tema.sobreSuperficie
                                background: null
                                Accessible.name: Idioma.t("Resultado final")
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "mensagemDosConflitos"
                Layout.fillWidth: true
                visible: dialogo.conflitos !== null && dialogo.conflitos.mensagem !== ""
                text: dialogo.conflitos ? dialogo.conflitos.mensagem : ""
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Botao {
                    objectName: "usarAtual"
                    text: Idioma.t("Usar atual")
                    flat: true
                    enabled: !dialogo.salvando && dialogo.conflitos !== null && dialogo.conflitos.motivoAtual === ""
                    onClicked: dialogo.conflitos.usar("atual")
                }
                Botao {
                    objectName: "usarRecebido"
                    text: Idioma.t("Usar recebido")
                    flat: true
                    enabled: !dialogo.salvando && dialogo.conflitos !== null && dialogo.conflitos.motivoRecebido === ""
                    onClicked: dialogo.conflitos.usar("recebido")
                }
                Item { Layout.fillWidth: true }
                IndicadorDeEspera {
                    objectName: "salvandoConflito"
                    visible: dialogo.salvando
                    running: visible
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    Accessible.name: Idioma.t("Salvando")
                }
                Botao {
                    objectName: "salvarResolucao"
                    visible: !dialogo.salvando
                    icone: "certo"
                    text: Idioma.t("Salvar resolução")
                    highlighted: true
                    enabled: dialogo.conflitos !== null && dialogo.conflitos.podeSalvar
                    Accessible.name: Idioma.t("Salvar resolução")
                    onClicked: dialogo.conflitos.salvar(resultado.text)
                }
            }
        }
    }
}
