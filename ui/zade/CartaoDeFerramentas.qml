import QtQuick
import Vexora.Comum
import Vexora.Zade

// The tools an answer used between two passages: one header line and, when
// open, a row per finished action and one per call still running.
Column {
    id: cartao
    property var acoes: []
    property var emCurso: []
    property var escrevendoAgora: null
    // Under which the open state is remembered; empty: not remembered.
    property string chave: ""
    property bool _aberto: EstadoDasSanfonas.aberta(chave, RegrasDosCartoes.ferramentasAbertasPorPadrao())
    onChaveChanged: _aberto = EstadoDasSanfonas.aberta(chave, RegrasDosCartoes.ferramentasAbertasPorPadrao())
    readonly property var _cabecalho: RegrasDosCartoes.cabecalhoDeFerramentas(acoes, emCurso, _aberto)
    function alternar() {
        _aberto = !_aberto
        EstadoDasSanfonas.definir(chave, _aberto)
    }
    objectName: "sanfona-ferramentas-leve"
    spacing: 2
    on_AbertoChanged: _construir()
    onAcoesChanged: _construir()
    Component.onCompleted: _construir()

    // The rows built so far, by index into `acoes`: growing a list model
    // keeps the rows already built, where a new array would rebuild them all.
    ListModel { id: construidas }
    Timer { id: proximoLote; interval: 16; onTriggered: cartao._construir() }
    function _construir() {
        const alvo = _aberto ? acoes.length : 0
        if (construidas.count > alvo) construidas.remove(alvo, construidas.count - alvo)
        for (let i = construidas.count, ate = Math.min(alvo, i + 25); i < ate; ++i) construidas.append({ indice: i })
        if (construidas.count < alvo) proximoLote.restart()
        else proximoLote.stop()
    }

    LinhaDeBloco {
        objectName: "sanfona-ferramentas-cabecalho"
        larguraMaxima: cartao.width
        titulo: cartao._cabecalho.titulo
        resumo: cartao._cabecalho.resumo
        corDoResumo: cartao._cabecalho.resumoEmErro ? Tema.erro : Tema.sobreSuperficieVariante
        aberto: cartao._aberto
        onTocado: cartao.alternar()
        icone: IconeDeAtividade {
            tamanho: 18
            ferramenta: cartao._cabecalho.ferramenta
            rodando: cartao._cabecalho.girando
        }
    }
    Item {
        objectName: "sanfona-ferramentas-corpo"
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
            // Built only while open, and a batch a frame: a turn may hold
            // thousands of actions, and building them at once held the
            // window for seconds.
            Repeater {
                model: construidas
                delegate: LinhaDeAcao {
                    required property int indice
                    width: corpo.width
                    acao: cartao.acoes[indice] || ({})
                }
            }
            Repeater {
                model: cartao._aberto ? cartao.emCurso : []
                delegate: LinhaEmCurso {
                    required property var modelData
                    width: corpo.width
                    rotulo: modelData
                    escrevendo: cartao.escrevendoAgora
                }
            }
        }
    }
}
