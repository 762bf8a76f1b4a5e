import QtQuick
import Vexora.Comum
import Vexora.Zade

// The files an answer changed: how many, the summed change count and
// "Revisar"; open, a row per file, four at first.
Column {
    id: cartao
    property ModeloDoTrabalho trabalho
    readonly property string chave: trabalho ? trabalho.mensagemId + "#arquivos" : ""
    property bool _aberto: EstadoDasSanfonas.aberta(chave, false)
    property bool _revisando: false
    property bool _todos: false
    readonly property bool _todosVisiveis: _todos || _revisando
    readonly property var _edicoes: trabalho ? trabalho.edicoes : []
    function alternar() {
        _aberto = !_aberto
        EstadoDasSanfonas.definir(chave, _aberto)
    }
    function revisar() {
        if (trabalho.temRevisaoProfissional) { trabalho.revisar(); return }
        _revisando = !_revisando
        if (_revisando) { _aberto = true; _todos = true }
    }
    objectName: "cartao-edicoes"
    spacing: 2

    LinhaDeBloco {
        objectName: "sanfona-arquivos-cabecalho"
        larguraMaxima: cartao.width
        titulo: cartao.trabalho ? cartao.trabalho.tituloDasEdicoes : ""
        resumo: cartao.trabalho ? cartao.trabalho.resumoDasEdicoes : ""
        aberto: cartao._aberto
        onTocado: cartao.alternar()
        icone: IconeDeAtividade { tamanho: 18; ferramenta: "editar_arquivo" }
        extras: [
            Item { width: 8; height: 1 },
            Diferenca {
                objectName: "diff-total"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                texto: cartao.trabalho ? cartao.trabalho.totais : ""
            },
            Item { width: 6; height: 1 },
            Botao {
                objectName: "revisarEdicoes"
                palette.buttonText: Tema.primaria
                flat: true
                padding: 4
                implicitHeight: 24
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: cartao._revisando && !(cartao.trabalho && cartao.trabalho.temRevisaoProfissional) ? Idioma.t("Recolher") : Idioma.t("Revisar")
                font.pixelSize: Tema.tamanho(11)
                Accessible.name: text
                onClicked: cartao.revisar()
            }
        ]
    }
    Item {
        objectName: "sanfona-arquivos-corpo"
        visible: cartao._aberto
        width: cartao.width
        height: visible ? corpo.implicitHeight : 0
        Rectangle {
            x: 14; width: 1.5; height: corpo.implicitHeight
            color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.7)
        }
        Column {
            id: corpo
            x: 24
            width: parent.width - 24
            Repeater {
                model: cartao._aberto ? (cartao._todosVisiveis ? cartao._edicoes : cartao._edicoes.slice(0, 4)) : []
                delegate: LinhaDeAcao {
                    required property var modelData
                    width: corpo.width
                    acao: modelData
                    expandidaInicial: cartao._revisando
                }
            }
            Botao {
                objectName: "mostrarMaisArquivos"
                palette.buttonText: Tema.primaria
                visible: cartao._edicoes.length > 4
                flat: true
                padding: 4
                font.pixelSize: Tema.tamanho(11)
                icone: cartao._todosVisiveis ? "acima" : "abaixo"
                text: (cartao._todosVisiveis ? Idioma.t("Recolher arquivos")
                         : Idioma.t("Mostrar mais") + " " + Idioma.contagem(cartao._edicoes.length - 4, "arquivo", "arquivos"))
                Accessible.name: cartao._todosVisiveis ? Idioma.t("Recolher arquivos")
                    : Idioma.t("Mostrar mais") + " " + Idioma.contagem(cartao._edicoes.length - 4, "arquivo", "arquivos")
                onClicked: {
                    cartao._todos = !cartao._todosVisiveis
                    if (!cartao._todos) cartao._revisando = false
                }
            }
        }
    }
}
