import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// One worker opened from the list: its header with back, pause or resume
// and stop; its scope, tokens and profile; its child conversation's
// messages; its journal; and, while it works, the guidance field.
Item {
    id: vista
    property PainelDeTarefas painel
    readonly property var agente: painel ? painel.agente : ({})
    readonly property var diario: painel ? painel.diarioDoAgente : ({})
    readonly property color corDoEstado: EstiloDasTarefas.cor(agente.cor || "")
    function focarInicio() { voltar.forceActiveFocus() }
    Keys.onEscapePressed: vista.painel.fecharAgente()

    Item {
        id: cabecalho
        width: parent.width
        height: 46
        BotaoDaLinha {
            id: voltar
            objectName: "voltar-lista-agentes"
            anchors.verticalCenter: parent.verticalCenter
            icone: "arrow_back"
            rotulo: Idioma.t("Voltar")
            onClicked: vista.painel.fecharAgente()
        }
        Icone {
            id: simbolo
            anchors { left: voltar.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
            nome: EstiloDasTarefas.icone(vista.agente.icone || "")
            cor: vista.corDoEstado
            lado: 16
        }
        Column {
            anchors { left: simbolo.right; leftMargin: 6; right: botoes.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
            Text {
                objectName: "tituloDoAgente"
                width: parent.width
                text: vista.agente.titulo || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "estadoDoAgente"
                width: parent.width
                text: vista.agente.subtitulo || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: vista.corDoEstado
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: botoes
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            BotaoDaLinha {
                objectName: "pausarAgente"
                visible: vista.agente.podePausar === true
                icone: "pause"
                rotulo: Idioma.t("Pausar")
                onClicked: vista.painel.pausar(vista.agente.id)
            }
            BotaoDaLinha {
                objectName: "retomarAgente"
                visible: vista.agente.podeRetomar === true
                icone: "play_arrow"
                rotulo: Idioma.t("Retomar")
                onClicked: vista.painel.retomar(vista.agente.id)
            }
            BotaoDaLinha {
                objectName: "pararAgente"
                visible: vista.agente.podeParar === true
                icone: "stop"
                rotulo: Idioma.t("Parar")
                tinta: Tema.erro
                onClicked: vista.painel.parar(vista.agente.id)
            }
        }
    }

    Flickable {
        id: rolagem
        anchors { left: parent.left; right: parent.right; top: cabecalho.bottom; bottom: rodape.top; bottomMargin: 6 }
        clip: true
        contentHeight: corpo.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: corpo
            width: rolagem.width
            spacing: 10
            Flow {
                objectName: "cabecalhoDoAgente"
                width: parent.width
                spacing: 6
                Repeater {
                    model: vista.diario.chips || []
                    delegate: ChipDeInformacao {
                        required property var modelData
                        icone: modelData.icone
                        rotulo: modelData.rotulo
                        valor: modelData.valor
                    }
                }
                Rectangle {
                    width: eventos.implicitWidth + 16
                    height: 24
                    radius: 12
                    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: eventos.text
                    Label {
                        id: eventos
                        anchors.centerIn: parent
                        text: vista.diario.eventos || ""
                        color: Tema.primaria
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.ignored: true
                    }
                }
            }
            Column {
                visible: vista.painel !== null && vista.painel.mensagensDoAgente.length === 0
                width: parent.width
                spacing: 8
                IndicadorDeEspera {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: vista.agente.rodando === true
                    running: visible
                    width: 22
                    height: 22
                    cor: vista.corDoEstado
                    Accessible.name: Idioma.t("Trabalhando")
                }
                Label {
                    objectName: "agenteSemRetorno"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Idioma.t("O agente está preparando o primeiro retorno.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Repeater {
                model: vista.painel ? vista.painel.mensagensDoAgente : []
                delegate: Column {
                    required property var modelData
                    required property int index
                    objectName: "mensagemDoAgente-" + index
                    width: corpo.width
                    spacing: 2
                    Label {
                        text: modelData.legenda
                        textFormat: Text.PlainText
                        color: modelData.pessoa ? Tema.primaria : Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(10.5)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    TextEdit {
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: modelData.texto
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.legenda + ": " + text
                    }
                }
            }
            SecaoRecolhida {
                objectName: "diario-do-agente"
                visible: (vista.diario.total || 0) > 0
                width: parent.width
                titulo: Idioma.t("Diário do agente") + " · " + (vista.diario.total || 0)
                Repeater {
                    model: vista.diario.diario || []
                    delegate: LinhaDeEvento {
                        required property var modelData
                        width: corpo.width
                        dados: modelData
                    }
                }
            }
        }
    }

    CaixaDeOrientacao {
        id: rodape
        objectName: "orientacaoDoAgente"
        visible: vista.agente.podeParar === true
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? implicitHeight : 0
        dica: Idioma.t("Oriente este agente…")
        linhas: 4
        redonda: true
        focarAoAbrir: false
        onEnviar: (texto) => vista.painel.enviarOrientacao(vista.agente.id, texto)
        Connections {
            target: vista.painel
            function onOrientacaoEnviada() { rodape.limpar() }
        }
    }
}
