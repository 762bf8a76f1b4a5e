#include "core/tarefas/selecao_de_tarefas.h"

#include "core/tarefas/tarefas.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace {

// A conversation filter: everything, nothing (a blank id) or one id.
struct Filtro {
  bool global;
  QString id;
  bool aceita(const QString &conversa) const { return global || (!id.isEmpty() && conversa == id); }
};

Filtro filtro(const std::optional<QString> &conversaId, bool global) {
  return {global, conversaId.value_or(QString()).trimmed()};
}

template <class F> QList<Tarefa> tarefasSe(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                           bool global, F estado) {
  const Filtro f = filtro(conversaId, global);
  QList<Tarefa> r;
  for (const Tarefa &t : tarefas)
    if (f.aceita(t.conversaId) && estado(t.estado)) r << t;
  return r;
}

bool atual(EstadoTarefa e) { return e == EstadoTarefa::rodando || e == EstadoTarefa::pausada; }

void maisNovasPrimeiro(QList<Message> &l) {
  std::stable_sort(l.begin(), l.end(),
                   [](const Message &a, const Message &b) { return momentoDaExecucao(a) > momentoDaExecucao(b); });
}

// The first id of a turn's resume chain among the visible turns; a cycle
// stops at the first repeated id.
QString raizDe(const Message &m, const QHash<QString, const Message *> &porId) {
  QSet<QString> vistos = {m.id};
  const Message *atualM = &m;
  for (;;) {
    const QString origem = atualM->execucao ? atualM->execucao->origemRetomadaId.value_or(QString()).trimmed() : QString();
    const Message *proxima = origem.isEmpty() ? nullptr : porId.value(origem);
    if (!proxima || vistos.contains(origem)) return atualM->id;
    vistos.insert(origem);
    atualM = proxima;
  }
}

void semRepetir(QStringList &l, const QString &v) {
  if (!l.contains(v)) l << v;
}

Message turnoLegado(const Message &m, const QString &pedido) {
  Message l = m;
  l.id = m.id + QStringLiteral("-indice-legado");
  l.reasoning.clear();
  l.error.reset();
  l.tokensIn = 0;
  l.tokensOut = 0;
  l.sources.clear();
  l.compacted = false;
  ExecucaoDaTarefa e;
  bool algumaFalhou = false;
  for (const AcaoDaIa &a : m.acoes) {
    if (a.ok) semRepetir(e.evidencias, a.rotulo);
    else semRepetir(e.pendencias, a.rotulo);
    algumaFalhou = algumaFalhou || !a.ok;
  }
  if (m.status == u"blocked") e.etapa = QStringLiteral("bloqueada");
  else if (m.status == u"failed" || m.status == u"cancelled" || algumaFalhou) e.etapa = QStringLiteral("falhou");
  else e.etapa = QStringLiteral("concluida");
  e.pedido = pedido.isEmpty() ? m.acoes.first().rotulo : pedido;
  e.exigeAcao = true;
  e.exigeAlteracao = false;
  e.exigeVerificacao = false;
  e.retomadaDisponivel = false;
  e.edicaoDireta = false;
  e.atualizadaEm = m.updatedAt;
  l.execucao = e;
  return l;
}

} // namespace

bool tarefaFalhou(const Tarefa &t) {
  return t.estado == EstadoTarefa::falhou ||
         (t.estado == EstadoTarefa::terminou && t.codigoSaida && *t.codigoSaida != 0);
}

QList<Tarefa> tarefasVisiveisParaConversa(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                          bool global) {
  return tarefasSe(tarefas, conversaId, global, [](EstadoTarefa) { return true; });
}

QList<Tarefa> tarefasAtuaisParaConversa(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                        bool global) {
  return tarefasSe(tarefas, conversaId, global, atual);
}

QList<Tarefa> tarefasHistoricasParaConversa(const QList<Tarefa> &tarefas, const std::optional<QString> &conversaId,
                                            bool global) {
  return tarefasSe(tarefas, conversaId, global, [](EstadoTarefa e) { return !atual(e); });
}

qint64 momentoDaExecucao(const Message &m) {
  return m.execucao && m.execucao->atualizadaEm >= 1 ? m.execucao->atualizadaEm : m.updatedAt;
}

bool execucaoEstaViva(const Message &m) {
  return m.execucao && m.execucao->emAndamento() && m.status == u"streaming";
}

QList<Message> execucoesVisiveisParaConversa(const QList<Message> &mensagens, const std::optional<QString> &conversaId,
                                             bool global) {
  const Filtro f = filtro(conversaId, global);
  QList<Message> r;
  for (const Message &m : mensagens)
    if (m.execucao && f.aceita(m.conversationId)) r << m;
  return r;
}

QList<Message> execucoesAgrupadasParaConversa(const QList<Message> &mensagens, const std::optional<QString> &conversaId,
                                              bool global) {
  const QList<Message> visiveis = execucoesVisiveisParaConversa(mensagens, conversaId, global);
  QHash<QString, const Message *> porId;
  for (const Message &m : visiveis) porId.insert(m.id, &m);
  QHash<QString, qsizetype> porRaiz;
  QList<Message> grupos;
  for (const Message &m : visiveis) {
    const QString raiz = raizDe(m, porId);
    const auto it = porRaiz.constFind(raiz);
    if (it == porRaiz.constEnd()) {
      porRaiz.insert(raiz, grupos.size());
      grupos << m;
    } else if (momentoDaExecucao(m) >= momentoDaExecucao(grupos[*it])) {
      grupos[*it] = m;
    }
  }
  maisNovasPrimeiro(grupos);
  return grupos;
}

QList<Message> execucoesAtuaisParaConversa(const QList<Message> &mensagens, const std::optional<QString> &conversaId,
                                           bool global) {
  QList<Message> r;
  for (const Message &m : execucoesAgrupadasParaConversa(mensagens, conversaId, global))
    if (execucaoEstaViva(m)) r << m;
  return r;
}

QList<Message> execucoesLegadasIndexadasParaConversa(const QList<Message> &mensagens,
                                                     const std::optional<QString> &conversaId, bool global) {
  const Filtro f = filtro(conversaId, global);
  if (!global && f.id.isEmpty()) return {};
  QList<Message> ordem;
  for (const Message &m : mensagens)
    if (f.aceita(m.conversationId)) ordem << m;
  std::stable_sort(ordem.begin(), ordem.end(),
                   [](const Message &a, const Message &b) { return a.createdAt < b.createdAt; });
  QHash<QString, QString> pedidos;
  QList<Message> r;
  for (const Message &m : ordem) {
    if (m.role == u"user") {
      const QString texto = m.text();
      if (!texto.isEmpty()) pedidos.insert(m.conversationId, texto);
      continue;
    }
    if (m.role != u"assistant" || m.execucao || m.acoes.isEmpty()) continue;
    r.prepend(turnoLegado(m, pedidos.value(m.conversationId)));
  }
  return r;
}

// ------------------------------------------------------------ executor views

Json tarefaParaExecutor(const Tarefa &t) {
  Json j = Json::object();
  j["id"] = json::u8(t.id);
  j["title"] = json::u8(t.titulo.trimmed().isEmpty() ? nomeDe(t.tipo) : t.titulo);
  j["state"] = json::u8(nomeDe(t.estado));
  j["kind"] = json::u8(nomeDe(t.tipo));
  if (!t.modelo.trimmed().isEmpty()) j["model"] = json::u8(t.modelo.trimmed());
  if (!t.escopo.trimmed().isEmpty()) j["scope"] = json::u8(t.escopo.trimmed());
  j["tokensUsed"] = t.tokensUsados;
  if (t.orcamentoTokens > 0) j["tokenBudget"] = t.orcamentoTokens;
  Json eventos = Json::array();
  for (qsizetype i = std::max<qsizetype>(0, t.eventos.size() - 30); i < t.eventos.size(); ++i)
    eventos.push_back(t.eventos[i].toJson());
  j["events"] = std::move(eventos);
  j["startedAt"] = t.inicio;
  if (t.fim) j["finishedAt"] = *t.fim;
  return j;
}

Json tarefasParaExecutor(const QList<Tarefa> &daConversa) {
  Json l = Json::array();
  for (qsizetype i = 0; i < daConversa.size() && i < 50; ++i) l.push_back(tarefaParaExecutor(daConversa[i]));
  return l;
}

std::optional<Tarefa> tarefaDoPedidoDoExecutor(const QList<Tarefa> &daConversa, const QString &taskId) {
  const QString id = taskId.trimmed();
  for (const Tarefa &t : daConversa)
    if (t.id == id) return t;
  return std::nullopt;
}

// ------------------------------------------------------------ recent failures

namespace {
constexpr qint64 kRecenteMs = 2LL * 60 * 60 * 1000;
}

FalhasRecentes::FalhasRecentes(TarefasDaConversa tarefas, std::function<qint64()> agora, QObject *parent)
    : QObject(parent), _tarefas(std::move(tarefas)), _agora(std::move(agora)) {
  if (!_agora) _agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

FalhasRecentes &FalhasRecentes::instance() {
  static auto *f = new FalhasRecentes();
  return *f;
}

QList<Tarefa> FalhasRecentes::_daConversa(const QString &id) const {
  return _tarefas ? _tarefas(id) : Tarefas::instance().daConversa(id);
}

int FalhasRecentes::naoVistas(const QString &conversaId) const {
  if (conversaId.trimmed().isEmpty()) return 0;
  const qint64 agora = _agora();
  int n = 0;
  for (const Tarefa &t : _daConversa(conversaId)) {
    const qint64 referencia = t.fim.value_or(t.inicio);
    if (tarefaFalhou(t) && agora - referencia <= kRecenteMs && !_vistas.contains(t.id)) ++n;
  }
  return n;
}

void FalhasRecentes::marcarVistas(const QString &conversaId) {
  if (conversaId.trimmed().isEmpty()) return;
  bool novas = false;
  for (const Tarefa &t : _daConversa(conversaId)) {
    if (!tarefaFalhou(t) || _vistas.contains(t.id)) continue;
    _vistas.insert(t.id);
    novas = true;
  }
  if (novas) Q_EMIT mudou();
}
