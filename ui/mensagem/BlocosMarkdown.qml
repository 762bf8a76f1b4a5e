import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// The blocks of one piece of markdown, one under the other. Depth is drawn
// as indentation and quote bars, capped so that deep nesting stays on screen.
// A very long text shows a page at a time; the rest waits behind
// "Mostrar mais".
Column {
    id: raiz
    property var blocos
    property string conversaId
    property bool compacta: false
    property bool escuro: Tema.escuro
    property var mensagem
    property var fontes: []
    readonly property real corpo: compacta ? 14 : 15
    // Space between blocks; the pieces of a cut paragraph follow each other
    // with none, as one paragraph.
    readonly property real espaco: compacta ? 4 : 6

    Repeater {
        model: raiz.blocos
        delegate: Item {
            id: linha
            required property string tipo
            required property int nivel
            required property int citacao
            required property int lista
            required property var marcas
            required property string html
            required property string plano
            required property string info
            required property string codigo
            required property var imagens
            required property bool editavel
            required property int ocorrencia
            required property int indice
            required property var tabela
            required property bool continua
            readonly property real margem: indice > 0 && !continua ? raiz.espaco : 0
            readonly property int barras: Math.min(citacao, 8)
            readonly property real recuo: barras * 14 + Math.min(lista, 8) * 22
            width: raiz.width
            height: conteudo.status === Loader.Ready ? margem + conteudo.implicitHeight + (tipo === "titulo" ? (raiz.compacta ? 10 : 15) : 0) : 0

            // Quote bars, pictures and citation chips are rare: a Loader
            // that stays inactive costs less than an empty Repeater.
            Loader {
                active: linha.barras > 0
                sourceComponent: Repeater {
                    model: linha.barras
                    delegate: Rectangle {
                        required property int index
                        x: index * 14
                        width: 3
                        height: linha.height
                        radius: 1.5
                        color: Tema.contornoVariante
                    }
                }
            }
            // A list item's bullet or task box, made only for list items.
            Loader {
                active: linha.marcas.length > 0
                x: linha.recuo - 22
                y: linha.margem + (linha.tipo === "titulo" ? (raiz.compacta ? 7 : 10) : 2)
                sourceComponent: Row {
                    spacing: 2
                    Text {
                        visible: linha.marcas.length > 0 && linha.marcas[linha.marcas.length - 1].tarefa < 0
                        text: linha.marcas.length > 0 ? linha.marcas[linha.marcas.length - 1].texto : ""
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: raiz.corpo
                    }
                    Rectangle {
                        objectName: "caixaDeTarefa"
                        visible: linha.marcas.length > 0 && linha.marcas[linha.marcas.length - 1].tarefa >= 0
                        readonly property bool feita: linha.marcas.length > 0 && linha.marcas[linha.marcas.length - 1].tarefa === 1
                        width: 14
                        height: 14
                        y: 3
                        radius: 3
                        color: feita ? Tema.primaria : "transparent"
                        border.color: feita ? Tema.primaria : Tema.sobreSuperficieVariante
                        border.width: 1.5
                        // Named only when ticked: an open box loads no image.
                        Icone {
                            anchors.centerIn: parent
                            nome: parent.feita ? "certo" : ""
                            cor: Tema.sobrePrimaria
                            lado: 12
                        }
                        Accessible.role: Accessible.CheckBox
                        Accessible.checked: feita
                        Accessible.name: feita ? ServicosDaMensagem.t("Feito") : ServicosDaMensagem.t("A fazer")
                    }
                }
            }
            Loader {
                id: conteudo
                x: linha.recuo
                y: linha.margem + (linha.tipo === "titulo" ? (raiz.compacta ? 7 : 10) : 0)
                width: Math.max(40, raiz.width - linha.recuo)
                sourceComponent: linha.tipo === "codigo" ? (linha.editavel ? editavel : codigo)
                    : linha.tipo === "tabela" ? tabela
                    : linha.tipo === "regra" ? regra
                    : linha.imagens.length > 0 ? textoComImagens
                    : texto
            }
            Component {
                id: texto
                TextoMd {
                    blocos: raiz.blocos
                    indice: linha.indice
                    conversaId: raiz.conversaId
                    htmlDoBloco: linha.html
                    plano: linha.plano
                    fontes: raiz.fontes
                    font.pixelSize: Math.round(linha.tipo === "titulo" ? [0, 24, 20, 18, 16, 15, 14][linha.nivel] * (raiz.compacta ? 0.93 : 1) : raiz.corpo)
                    font.weight: linha.tipo === "titulo" ? 600 : Font.Normal
                }
            }
            // Pictures are rare: only a block that has some stacks them
            // under its text.
            Component {
                id: textoComImagens
                Column {
                    spacing: 4
                    Loader {
                        width: parent.width
                        visible: linha.html.length > 0
                        sourceComponent: texto
                    }
                    Repeater {
                        model: linha.imagens
                        delegate: ImagemDaConversa {
                            required property var modelData
                            fontes: [modelData.endereco]
                            indice: 0
                            sensivel: ServicosDaMensagem.marcadaComoSensivel(modelData.endereco)
                            daResposta: true
                            pastaPermitida: ServicosDaMensagem.pastaDoProjeto(raiz.conversaId)
                            // A marked picture of a finished answer, for an
                            // administrator, may be kept privately.
                            salvarNaConversa: sensivel && raiz.conversaId.length > 0 && raiz.mensagem && !raiz.mensagem.transmitindo
                                              && ServicosDaMensagem.souAdmin() ? raiz.conversaId : ""
                        }
                    }
                }
            }
            Component {
                id: codigo
                CodeBlock {
                    info: linha.info
                    codigo: linha.codigo
                    escuro: raiz.escuro
                    mensagem: raiz.mensagem
                }
            }
            Component {
                id: editavel
                BlocoDeTextoEditavel {
                    texto: linha.codigo
                    mensagem: raiz.mensagem
                    ocorrencia: linha.ocorrencia
                }
            }
            Component {
                id: tabela
                Column {
                    spacing: 2
                    // "Visualizar": the table as a sheet in the viewer.
                    Botao {
                        objectName: "visualizar-tabela-chat"
                        anchors.right: parent.right
                        flat: true
                        padding: 4
                        icone: "tabela"
                        text: ServicosDaMensagem.t("Visualizar")
                        font.pixelSize: 12
                        palette.buttonText: Tema.primaria
                        Accessible.name: ServicosDaMensagem.t("Visualizar")
                        onClicked: if (linha.tabela) ServicosDaMensagem.visualizarTabela(linha.tabela.textoTabulado(), raiz.conversaId)
                    }
                    TabelaMd {
                        width: parent.width
                        modelo: linha.tabela
                        conversaId: raiz.conversaId
                    }
                }
            }
            Component {
                id: regra
                Item {
                    implicitHeight: 17
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Tema.contornoVariante
                    }
                }
            }
        }
    }

    // Made only for a text long enough to have a rest: every piece of a
    // streamed answer is a Column of its own.
    Loader {
        active: raiz.blocos ? raiz.blocos.ocultos > 0 : false
        visible: active
        sourceComponent: Botao {
            objectName: "mostrarMais"
            topPadding: 6 + raiz.espaco
            flat: true
            text: ServicosDaMensagem.t("Mostrar mais")
            font.pixelSize: 13
            palette.buttonText: Tema.primaria
            Accessible.name: text
            onClicked: raiz.blocos.mostrarMais()
        }
    }
}
