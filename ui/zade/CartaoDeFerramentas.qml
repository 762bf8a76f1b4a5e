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
            // Built only while open: a turn may hold thousands of actions.
            Repeater {
                model: cartao._aberto ? cartao.acoes : []
                delegate: LinhaDeAcao {
                    required property var modelData
                    width: corpo.width
                    acao: modelData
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
