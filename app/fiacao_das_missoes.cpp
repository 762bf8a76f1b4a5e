#include "app/fiacao_das_missoes.h"

#include "app/fiacao_de_terminais.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/conversa/traducao.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/projetos.h"
#include "core/tarefas/conclusao_deterministica.h"
#include "core/tarefas/conducao_das_missoes.h"
#include "core/tarefas/missao_longa.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/conexao_de_projetos.h"
#include "core/terminal/terminal.h"
#include "data/base/console.h"
#include "ui/codigo/diagnostico_coding.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tarefas/pagina_de_tarefas_longas.h"
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"
#include "ui/zade/servicos_do_zade.h"

#include <QPointer>
#include <memory>

namespace {
QCoro::Task<bool> juntarTarefaAMissao(qint64 agora, QString conversa, QString tarefa) {
  MissoesLongas &m = MissoesLongas::instance();
  const std::optional<MissaoLonga> atual = m.daConversa(conversa);
  if (!atual || !atual->emAndamento()) co_return false;
  co_await m.registrarTarefa(agora, conversa, tarefa);
  co_return true;
}

void soltar(QCoro::Task<void> t, const char *oque) {
  [](QCoro::Task<void> t, QString oque) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("missao"), oque + QStringLiteral(" falhou: ") + QString::fromUtf8(e.what()));
    }
  }(std::move(t), QString::fromUtf8(oque));
}

// A mission still shown: the finished and discarded ones leave the screens.
bool visivel(const std::optional<MissaoLonga> &m) {
  return m && m->estado != EstadoMissaoLonga::concluida && m->estado != EstadoMissaoLonga::parada;
}
} // namespace

ConducaoDasMissoes &conducaoDasMissoes() {
  static ConducaoDasMissoes *c = [] {
    ConducaoDasMissoes::Servicos s;
    s.agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
    s.servidorDoTerminal = [](QString id) -> std::optional<ConducaoDasMissoes::Servidor> {
      Terminal *t = Terminais::instance().existente(id);
      if (!t || t->destino != Destino::ssh || !t->servidor) return std::nullopt;
      return ConducaoDasMissoes::Servidor{t->servidor->usuario, t->servidor->host, t->servidor->porta};
    };
    s.terminalConectado = [](QString id) {
      Terminal *t = Terminais::instance().existente(id);
      return t && t->conectado();
    };
    s.projetoPorNome = [](QString nome) { return Projetos::instance().porNome(nome); };
    s.projetoPorIdentidade = [](QString id) { return Projetos::instance().porIdentidade(id); };
    s.reconectarSsh = [](QString conversa, QString projeto) {
      return conexaoDeProjetos().conectarProjetoRemoto(conversa, projeto, true);
    };
    return new ConducaoDasMissoes(AppState::instance(), MissoesLongas::instance(), Tarefas::instance(), std::move(s));
  }();
  return *c;
}

void ligarMissoes(AppState &estado, MotorDeTurno &motor, Tarefas &tarefas) {
  Vizinhos::Tarefas &v = estado.vizinhos.tarefas;
  auto missoes = [] () -> MissoesLongas & { return MissoesLongas::instance(); };
  auto conducao = [] () -> ConducaoDasMissoes & { return conducaoDasMissoes(); };
  v.carregarMissoesLongas = [missoes] { return missoes().carregar(); };
  // One listener at a time: boot registers it right after loading, shut-down drops it.
  auto ligacao = std::make_shared<QMetaObject::Connection>();
  v.observarMissoesLongas = [missoes, ligacao](std::function<void()> f) {
    QObject::disconnect(*ligacao);
    *ligacao = QObject::connect(&missoes(), &MissoesLongas::mudou, &missoes(), std::move(f));
  };
  v.esquecerMissoesLongas = [ligacao] { QObject::disconnect(*ligacao); };
  v.recuperarMissoesLongas = [conducao] { return conducao()._recuperarMissoesLongas(); };
  v.aguardarGravacaoDasMissoes = [missoes] { return missoes().aguardarGravacoes(); };
  v.pararMissao = [missoes](QString conversa, QString motivo) {
    soltar(missoes().parar(conversa, traduzir(motivo)), "parar a missão");
  };
  QPointer<Tarefas> t(&tarefas);
  v.aoTerminarTarefaDaMissao = [t, conducao](TarefaTerminada fim) -> QCoro::Task<void> {
    const Tarefa *x = t ? t->porId(fim.id) : nullptr;
    if (!x) co_return;
    co_await conducao()._aoTerminarTarefaDaMissao(*x);
  };
  v.registrarFeedbackParaRegressao = [missoes](qint64 agora, QString avaliacao, QString conversa, QString status,
                                               QString mensagem, QString motivo) {
    return missoes().registrarFeedbackParaRegressao(agora, avaliacao, conversa, status, mensagem, motivo);
  };
  v.temMissaoLonga = [missoes](QString conversa) {
    const std::optional<MissaoLonga> m = missoes().daConversa(conversa);
    return m && m->emAndamento();
  };
  v.materialDaMissao = [](QString ferramenta) { return ConclusaoDeterministica::_material(ferramenta); };
  v.iniciarExecucao = [](bool porAlteracao, qint64 agora, QString pedido) {
    return porAlteracao ? ConclusaoDeterministica::iniciarPorAlteracao(agora, pedido)
                        : ConclusaoDeterministica::iniciarPorAcaoDaMissao(agora, pedido);
  };
  v.missaoConcluida = [missoes](QString conversa) {
    const std::optional<MissaoLonga> m = missoes().daConversa(conversa);
    return m && m->estado == EstadoMissaoLonga::concluida;
  };
  v.missaoAindaEAMesma = [conducao](QString conversa, QString mensagem, qint64 ciclo, QString missao) {
    return conducao()._missaoAutomaticaAindaEAMesma(conversa, mensagem, ciclo, missao);
  };
  v.vinculoDaMissaoContinuaIgual = [missoes, conducao](Conversation c) {
    const std::optional<MissaoLonga> m = missoes().daConversa(c.id);
    return !m || conducao()._vinculoDaMissaoContinuaIgual(*m, c);
  };
  v.pausarMissao = [missoes](QString conversa, QString motivo) { return missoes().pausar(conversa, motivo); };
  v.deveAguardarVagaDaMissao = [conducao](Conversation c) { return conducao()._deveAguardarVagaDaMissao(c); };

  // The paired executor channel shows and steers the same missions.
  VizinhosDoCanal &canal = estado.vizinhos.canal;
  canal.missao = [missoes](QString conversa) -> std::optional<MissaoDoCanal> {
    const std::optional<MissaoLonga> m = missoes().daConversa(conversa);
    if (!m) return std::nullopt;
    return MissaoDoCanal{m->pedido,           nomeDe(m->estado), m->ciclo,    m->atualizadaEm, m->ultimoCheckpoint,
                         m->proximoPasso,     m->executor,       m->ultimaMensagemId};
  };
  canal.atualizarObjetivo = [missoes](QString conversa, QString objetivo) {
    return missoes().atualizarObjetivo(conversa, objetivo);
  };
  canal.pausarMissao = [missoes](QString conversa, QString motivo) { return missoes().pausar(conversa, motivo); };
  QPointer<AppState> eu(&estado);
  canal.retomarTarefa = [eu](QString conversa, QString mensagem) -> QCoro::Task<bool> {
    if (!eu) co_return false;
    OpcoesDeRetomada o;
    o.aguardarConclusao = false;
    const bool ok = co_await eu->retomarTarefa(conversa, mensagem, o);
    co_return ok;
  };

  // A background task the agent starts joins the conversation's mission in
  // progress; the answer says whether there was one.
  Ferramentas::Ganchos::Missoes &dasFerramentas = Ferramentas::instance().ganchos.missoes;
  dasFerramentas.registrarTarefa = [](qint64 agora, QString conversa, QString tarefa) {
    return juntarTarefaAMissao(agora, std::move(conversa), std::move(tarefa));
  };
  dasFerramentas.concluirTarefa = [missoes](qint64 agora, QString conversa, QString saida, bool ok, QString tarefa) {
    return missoes().concluirTarefa(agora, std::move(conversa), std::move(saida), ok, std::move(tarefa));
  };

  MissaoDoTurno &m = motor.vizinhos.missao;
  m.iniciarCiclo = [conducao](InicioDoCicloNoTurno i) { return conducao().iniciarCiclo(std::move(i)); };
  m.concluirCiclo = [conducao](Conversation c, std::optional<qint64> custo, Message r) {
    return conducao().concluirCiclo(std::move(c), custo, std::move(r));
  };
  m.registrarFalha = [conducao](Conversation c, std::optional<qint64> custo, std::optional<Message> r, QString texto) {
    return conducao().registrarFalha(std::move(c), custo, std::move(r), std::move(texto));
  };
  m.continuar = [conducao](ContinuacaoDaMissao c) { conducao().continuar(std::move(c)); };

  // The completion audit closes every code turn with a record.
  ServicosDoFechamento &f = motor.vizinhos.fechamento;
  f.auditarExecucao = [](const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes) -> std::optional<AuditoriaDaTarefa> {
    return ConclusaoDeterministica::auditarExecucao(e, acoes);
  };
  f.finalizar = [](ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes, qint64 agora, const FinalizacaoDaTarefa &fim) {
    return ConclusaoDeterministica::finalizar(e, acoes, agora, fim);
  };
  f.registrarEncerramento = [](ExecucaoDaTarefa &e, qint64 agora, const QString &etapa, const QStringList &falhas,
                               const QStringList &pendencias, bool confirmada) {
    ConclusaoDeterministica::registrarEncerramento(e, agora, etapa, falhas, pendencias, confirmada);
  };
  f.auditarAcoes = [](const QList<AcaoDaIa> &acoes) { return ConclusaoDeterministica::auditarAcoes(acoes, false); };
  f.registrarAcao = [](ExecucaoDaTarefa &e, const AcaoDaIa &a, qint64 agora) {
    ConclusaoDeterministica::registrarAcao(e, a, agora);
  };
  f.auditarRespostas = [](const std::vector<RespostaFerramenta> &r, bool exigeAcao, bool exigeAlteracao) {
    return ConclusaoDeterministica::auditarRespostas(r, exigeAcao, exigeAlteracao);
  };
}

void ligarTelasDasMissoes() {
  auto missoes = [] () -> MissoesLongas & { return MissoesLongas::instance(); };
  auto estado = [] () -> AppState & { return AppState::instance(); };

  GanchosDoZade &z = ServicosDoZade::instance().ganchos;
  z.trabalho.retomarTarefa = [estado](QString conversa, QString mensagem, bool aguardar) {
    OpcoesDeRetomada o;
    o.aguardarConclusao = aguardar;
    return estado().retomarTarefa(conversa, mensagem, o);
  };
  z.trabalho.recusaDaRetomada = [estado](const QString &conversa) -> std::optional<QString> {
    const std::optional<RecusaDeRetomada> r = estado().recusaDaRetomada(conversa);
    if (!r) return std::nullopt;
    return r->motivo;
  };
  z.trabalho.cancelarRetomada = [estado](QString conversa, QString mensagem) -> QCoro::Task<void> {
    co_await estado().cancelarRetomada(conversa, mensagem);
  };
  z.missoes.daConversa = [missoes](const QString &conversa) -> std::optional<MissaoNaTela> {
    const std::optional<MissaoLonga> m = missoes().daConversa(conversa);
    if (!m) return std::nullopt;
    return MissaoNaTela{m->pedido,   nomeDe(m->estado), m->proximoPasso,       m->duracaoMs(QDateTime::currentMSecsSinceEpoch()),
                        m->ciclo,    m->modelo,         m->ultimaMensagemId};
  };
  z.missoes.pausar = [missoes](QString conversa, QString motivo) { return missoes().pausar(conversa, motivo); };
  z.missoes.parar = [missoes](QString conversa, QString motivo) { return missoes().parar(conversa, motivo); };
  z.missoes.atualizarObjetivo = [missoes](QString conversa, QString texto) {
    return missoes().atualizarObjetivo(conversa, texto);
  };

  GanchosDoPainelDeTarefas &p = ServicosDoPainelDeTarefas::instance().ganchos;
  p.missoes.visivel = [missoes](QString conversa) { return visivel(missoes().daConversa(conversa)); };
  p.missoes.conversasVisiveis = [missoes] {
    QStringList r;
    for (const MissaoLonga &m : missoes().tudo())
      if (visivel(m)) r << m.conversaId;
    return r;
  };
  p.missoes.cartao = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/CartaoDaTarefaLonga.qml")); };

  ganchosDoDiagnostico().resumoDasMissoes = [missoes] { return missoes().resumoSanitizado(); };
  // The sanitised export lives on the diagnostics page.
  ganchosDaPaginaDeTarefasLongas().abrirDiagnostico = [] { ControleDaTela::atual().abrirPagina(QStringLiteral("diagnostico")); };
  ganchosDaPaginaDeTarefasLongas().conversaDeCodigo = [estado] {
    AppState &a = estado();
    const std::optional<Conversation> &c = a.current;
    return c && a.modoCodigoDe(c) && !c->projeto.trimmed().isEmpty() ? c->id : QString();
  };
}
