import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// The file under review: a progress ring while its review loads, the
// failure's text, or its header and hunks (the binary card for a file with
// no text diff).
Item {
    id: vista
    objectName: "vistaDoArquivo"
    property var revisao: null
    property var dialogo: null
    property Item camada: vista
    readonly property bool ocupado: revisao ? revisao.ocupado : false
    readonly property bool bloqueado: ocupado || (revisao ? revisao.mudou : true)

    // A chip of the header row, centred on the height of its buttons.
    component Chip: Item {
        id: chip
        property string nome
        property real altura: 26
        property string texto
        property string lido: texto
        property color cor: Tema.sobreSuperficie
        property color fundo: Tema.superficieAlta
        property bool negrito: false
        width: caixa.width
        height: Math.max(caixa.height, altura)
        Rectangle {
            id: caixa
            objectName: chip.nome
            anchors.verticalCenter: parent.verticalCenter
            height: 26; width: rotulo.implicitWidth + 16; radius: 8
            color: chip.fundo
            Accessible.role: Accessible.StaticText
            Accessible.name: chip.lido
            Label { id: rotulo; anchors.centerIn: parent; text: chip.texto; font.bold: chip.negrito; color: chip.cor; Accessible.ignored: true }
        }
    }

    ConfirmacaoDaRevisao { id: confirmacao; parent: vista.camada }

    IndicadorDeEspera {
        objectName: "carregandoRevisao"
        anchors.centerIn: parent
        visible: vista.revisao && vista.revisao.situacao === "carregando"
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }
    Label {
        objectName: "erroDaRevisao"
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: vista.revisao && vista.revisao.situacao === "erro"
        text: vista.revisao ? vista.revisao.erro : ""
        textFormat: Text.PlainText
        color: Tema.erro
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    ColumnLayout {
        anchors.fill: parent
        visible: vista.revisao && vista.revisao.situacao === "pronto"
        spacing: 8
        TextEdit {
            objectName: "caminhoEmRevisao"
            Layout.fillWidth: true
            text: vista.revisao ? vista.revisao.selecionado : ""
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            font.family: Tema.mono
            font.pixelSize: Tema.tamanho(12)
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: vista.revisao && vista.revisao.temDiff
                       ? [{ t: "+" + vista.revisao.adicionadas, c: dialogo.corAdicionada, n: Idioma.contagem(vista.revisao.adicionadas, "linha adicionada", "linhas adicionadas") },
                          { t: "-" + vista.revisao.removidas, c: dialogo.corRemovida, n: Idioma.contagem(vista.revisao.removidas, "linha removida", "linhas removidas") }] : []
                delegate: Chip {
                    required property var modelData
                    nome: "contador"
                    altura: aceitar.height
                    texto: modelData.t
                    lido: modelData.n
                    cor: modelData.c
                    fundo: Qt.rgba(modelData.c.r, modelData.c.g, modelData.c.b, 0.12)
                    negrito: true
                }
            }
            Chip {
                nome: "chipDeMovimentos"
                visible: vista.revisao && vista.revisao.movimentos > 0
                altura: aceitar.height
                texto: Idioma.contagem(vista.revisao ? vista.revisao.movimentos : 0, "movimento", "movimentos")
            }
            Chip {
                nome: "mudouDepois"
                visible: vista.revisao && vista.revisao.mudou
                altura: aceitar.height
                texto: Idioma.t("Mudou depois do turno")
                lido: Idioma.t("Mudou depois do turno")
                cor: Tema.erro
                fundo: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
            }
            Botao {
                objectName: "testarNoVexora"
                visible: vista.revisao && vista.revisao.visualizavel
                text: Idioma.t("Testar no Vexora")
                enabled: !vista.ocupado
                onClicked: vista.revisao.testar(true)
            }
            Botao {
                objectName: "testarNoNavegador"
                visible: vista.revisao && vista.revisao.visualizavel
                text: Idioma.t("Testar no navegador")
                enabled: !vista.ocupado
                onClicked: vista.revisao.testar(false)
            }
            Botao {
                objectName: "rejeitarArquivo"
                icone: "desfazer"
                text: Idioma.t("Rejeitar arquivo")
                Accessible.name: Idioma.t("Rejeitar arquivo")
                enabled: !vista.ocupado && vista.revisao && vista.revisao.podeDecidir
                onClicked: confirmacao.perguntar(Idioma.t("Restaurar este arquivo?"),
                                                 Idioma.t("Somente este arquivo voltará ao estado anterior ao turno. Os demais serão preservados."),
                                                 function (sim) { if (sim) vista.revisao.rejeitarArquivo() })
            }
            Botao {
                id: aceitar
                objectName: "aceitarArquivo"
                icone: "certo"
                text: Idioma.t("Aceitar arquivo")
                Accessible.name: Idioma.t("Aceitar arquivo")
                highlighted: true
                enabled: !vista.ocupado && vista.revisao && vista.revisao.podeDecidir
                onClicked: vista.revisao.aceitar()
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Tema.contornoVariante }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                objectName: "arquivoBinario"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: vista.revisao && vista.revisao.binario
                spacing: 6
                Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "arquivo"; lado: 40; cor: Tema.sobreSuperficieVariante }
                Label { anchors.horizontalCenter: parent.horizontalCenter; text: Idioma.t("Arquivo binário"); font.bold: true; color: Tema.sobreSuperficie; Accessible.role: Accessible.StaticText; Accessible.name: text }
                Label { objectName: "tamanhosDoBinario"; anchors.horizontalCenter: parent.horizontalCenter; text: vista.revisao ? vista.revisao.tamanhos : ""; color: Tema.sobreSuperficieVariante; Accessible.role: Accessible.StaticText; Accessible.name: text }
                Label {
                    objectName: "avisoDoBinario"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: text !== ""
                    text: vista.revisao ? vista.revisao.aviso : ""
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Label {
                objectName: "semDiferenca"
                anchors.centerIn: parent
                visible: vista.revisao && !vista.revisao.binario && !vista.revisao.temDiff
                text: Idioma.t("Não há diferença pendente.")
                color: Tema.sobreSuperficieVariante
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ListView {
                objectName: "hunks"
                anchors.fill: parent
                visible: vista.revisao && !vista.revisao.binario && vista.revisao.temDiff
                clip: true
                spacing: 10
                model: vista.revisao ? vista.revisao.hunks : []
                delegate: CartaoDoHunk {
                    required property var modelData
                    dados: modelData
                    width: ListView.view.width
                    bloqueado: vista.bloqueado
                    dialogo: vista.dialogo
                    onRejeitar: (indice) => confirmacao.perguntar(Idioma.t("Restaurar este trecho?"),
                        Idioma.t("O Vexora aplicará o inverso somente deste hunk e conferirá o conteúdo antes de gravar."),
                        function (sim) { if (sim) vista.revisao.rejeitarTrecho(indice) })
                    onPagina: (indice, passo) => vista.revisao.mudarPagina(indice, passo)
                }
            }
        }
    }
}
