import QtQuick
import Vexora.Comum
import Vexora.Equipe

// The one options menu of a team room: a popup at the point on a wide
// window, a bottom sheet on a narrow one; the chosen action asks what it
// must and sends its request. `mudou` after a change, `saiu` when the room
// is gone for the person, `extra(valor)` for the caller's own rows.
Item {
    id: raiz
    signal mudou()
    signal saiu()
    signal extra(string valor)
    // "Dados da conversa": the holder shows the room's data (`sala` its record).
    signal abrirDados(var sala)
    signal aviso(string texto)
    // Values the holder leaves out of the menu.
    property var fora: []
    property var _sala: ({})
    // The screen's own questions, when it has them; else the menu's.
    property PerguntasDaEquipe perguntas: proprias

    function abrir(origem, px, py, sala, extras) {
        _sala = sala
        const m = menu.popup()
        m.largo = Tela.ehLargo(origem.Window.window ? origem.Window.window.width : 0)
        const secoes = acoes.secoes(sala, extras || [])
        const r = []
        for (let i = 0; i < secoes.length; ++i) {
            const itens = secoes[i].itens.filter(function(it) { return raiz.fora.indexOf(it.valor) < 0 })
            if (itens.length > 0) r.push({ titulo: secoes[i].titulo, itens: itens })
        }
        m.secoes = r
        m.abrirEm(origem, px, py)
    }
    // The action on the record, as the menu or the panel chose it.
    function executar(acao, sala) {
        if (acao.startsWith("extra:")) { extra(acao.substring(6)); return }
        const tipo = acoes.pergunta(acao, sala)
        if (tipo === "dados") { abrirDados(sala); return }
        if (tipo === "pessoas") { abrirPessoas(sala); return }
        if (tipo === "confirmar") {
            const c = acoes.confirmacao(acao, sala)
            raiz.perguntas.confirmar(c.titulo, c.texto, c.rotulo, c.perigo, function(sim) {
                if (sim) acoes.executar(acao, sala, {})
            })
        } else if (tipo === "texto") {
            raiz.perguntas.pedirTexto(sala.nome || "", Idioma.t("Nome"), Idioma.t("Renomear conversa"), function(t) {
                if (t !== null) acoes.executar(acao, sala, { texto: t })
            })
        } else if (tipo === "silencio") {
            raiz.perguntas.escolherTempoDeSilencio(function(h) {
                if (h !== null) acoes.executar(acao, sala, { horas: h })
            })
        } else if (tipo === "equipe") {
            const m = seletor.popup()
            m.aoEscolher = function(destino) {
                if (destino && destino.equipeId) acoes.executar(acao, sala, destino)
            }
            m.abrir(true, false)
        } else if (tipo === "nenhuma") {
            acoes.executar(acao, sala, {})
        }
    }

    // The people screen; once it closes the caller reloads what it shows.
    function abrirPessoas(sala) { pessoas.popup().abrir(sala) }
    SobDemanda {
        id: pessoas
        sourceComponent: PessoasDaConversa {
            onFechado: { acoes.reiniciarCaixa(); raiz.mudou() }
            onSaiu: raiz.saiu()
        }
    }

    // Which team a personal shared chat goes to.
    SobDemanda {
        id: seletor
        sourceComponent: SeletorComQuem {
            property var aoEscolher: null
            onEscolhido: (destino) => { if (aoEscolher) aoEscolher(destino); aoEscolher = null }
        }
    }

    AcoesDaConversaNaTela {
        id: acoes
        onAviso: (texto) => raiz.aviso(texto)
        onMudou: raiz.mudou()
        onSaiu: raiz.saiu()
    }
    PerguntasDaEquipe { id: proprias }
    SobDemanda {
        id: menu
        sourceComponent: MenuComSecoes {
            objectName: "conversa-menu"
            nome: Idioma.t("Mais opções")
            onEscolhido: (valor) => raiz.executar(valor, raiz._sala)
        }
    }
}
