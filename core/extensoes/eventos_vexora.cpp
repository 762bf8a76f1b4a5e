/*
 * Builds filtered events and runs the hooks that accept them. EventoVexora strips its data on
 * construction, so executors see only what _sanitizar let through. emitir picks the accepting
 * hooks, starts the executor registered for each one's action and waits until each has a result:
 * success, error or time limit. An Emissao holds the state that the executors and timers of one
 * emission share, without a lock. An executor must be registered before the emission, or its hooks
 * get a failure result.
 */
#include "core/extensoes/eventos_vexora.h"

#include "core/conversa/sinal.h"
#include "data/base/texto.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <memory>

namespace eventos {

namespace {
// A name's position is its enum value, so the order must follow TipoEventoVexora: "teste" is 5.
// The names are also saved in the hook catalogue; a renamed one is no longer recognised there and
// is skipped on loading.
const QStringList &nomesDosEventos() {
  static const QStringList n = {
      QStringLiteral("promptEnviado"),   QStringLiteral("antesFerramenta"), QStringLiteral("depoisFerramenta"),
      QStringLiteral("falhaFerramenta"), QStringLiteral("checkpoint"),      QStringLiteral("teste"),
      QStringLiteral("compactacao"),     QStringLiteral("tarefaConcluida"), QStringLiteral("tarefaFalhou"),
      QStringLiteral("cancelamento"),
  };
  return n;
}
// Also matched by position. Renaming an action costs more than renaming an event: hookDeJson
// throws on the old name and the saved catalogue is rejected.
const QStringList &nomesDasAcoes() {
  static const QStringList n = {QStringLiteral("notificacao"), QStringLiteral("shell"), QStringLiteral("http"),
                                QStringLiteral("mcp"), QStringLiteral("agente")};
  return n;
}
} // namespace

const QList<TipoEventoVexora> &todos() {
  static const QList<TipoEventoVexora> t = [] {
    QList<TipoEventoVexora> r;
    for (int i = 0; i < nomesDosEventos().size(); ++i) r << TipoEventoVexora(i);
    return r;
  }();
  return t;
}

QString nome(TipoEventoVexora t) { return nomesDosEventos().value(int(t)); }

std::optional<TipoEventoVexora> deNome(const QString &nome) {
  const qsizetype i = nomesDosEventos().indexOf(nome);
  if (i < 0) return std::nullopt;
  return TipoEventoVexora(i);
}

const QList<TipoAcaoHookVexora> &acoes() {
  static const QList<TipoAcaoHookVexora> t = {TipoAcaoHookVexora::notificacao, TipoAcaoHookVexora::shell,
                                             TipoAcaoHookVexora::http, TipoAcaoHookVexora::mcp,
                                             TipoAcaoHookVexora::agente};
  return t;
}

QString nome(TipoAcaoHookVexora a) { return nomesDasAcoes().value(int(a)); }

std::optional<TipoAcaoHookVexora> acaoDeNome(const QString &nome) {
  const qsizetype i = nomesDasAcoes().indexOf(nome);
  if (i < 0) return std::nullopt;
  return TipoAcaoHookVexora(i);
}

} // namespace eventos

namespace {

// Matches whole words at either end of a key already in lower case: "token", "token_uso" and
// "api_token" match, "tokens" does not.
bool chaveSensivel(const QString &chave) {
  static const QStringList palavras = {
      QStringLiteral("prompt"), QStringLiteral("conteudo"), QStringLiteral("content"),  QStringLiteral("codigo"),
      QStringLiteral("code"),   QStringLiteral("arquivo"),  QStringLiteral("path"),     QStringLiteral("saida"),
      QStringLiteral("output"), QStringLiteral("token"),    QStringLiteral("secret"),   QStringLiteral("senha"),
      QStringLiteral("password"), QStringLiteral("authorization"), QStringLiteral("email"),
  };
  for (const QString &w : palavras)
    if (chave == w || chave.startsWith(w + QLatin1Char('_')) || chave.endsWith(QLatin1Char('_') + w)) return true;
  return false;
}

} // namespace

EventoVexora::EventoVexora(TipoEventoVexora tipo, QString conversaId, QString projetoId, const Json &dados,
                           QString tarefaId)
    : _tipo(tipo), _conversaId(std::move(conversaId)), _tarefaId(std::move(tarefaId)),
      _projetoId(std::move(projetoId)), _dados(_sanitizar(dados)), _quando(QDateTime::currentDateTime()) {}

// Only top-level text, numbers, booleans and nulls pass; lists and objects are dropped, as the key
// test does not look inside them. Keys are trimmed and lowered first, so two that differ only in
// case become one and the later wins.
Json EventoVexora::_sanitizar(const Json &dados) {
  Json r = Json::object();
  if (!dados.is_object()) return r;
  for (auto it = dados.begin(); it != dados.end(); ++it) {
    const QString chave = json::qs(it.key()).trimmed().toLower();
    if (chave.isEmpty() || chaveSensivel(chave)) continue;
    const Json &v = it.value();
    if (v.is_string()) {
      const QString t = json::qs(v.get<std::string>());
      // A text of 160 UTF-16 units stays whole; one of 161 is cut and ends in an ellipsis.
      r[json::u8(chave)] = json::u8(t.size() > 160 ? texto::cortar(t, 160) + QChar(0x2026) : t);
    } else if (v.is_number() || v.is_boolean() || v.is_null()) {
      r[json::u8(chave)] = v;
    }
  }
  return r;
}

Json EventoVexora::toJson() const {
  Json j = Json::object();
  j["tipo"] = json::u8(eventos::nome(_tipo));
  j["conversa_id"] = json::u8(_conversaId);
  if (!_tarefaId.isEmpty()) j["tarefa_id"] = json::u8(_tarefaId);
  if (!_projetoId.isEmpty()) j["projeto_id"] = json::u8(_projetoId);
  // The Z is added by hand because the pattern prints no zone: 09:30 at UTC-3 is written as 12:30
  // with Z.
  j["quando"] = json::u8(_quando.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
  if (!_dados.empty()) j["dados"] = _dados;
  return j;
}

QString HookVexora::config(const char *chave) const {
  if (!configuracao.is_object()) return {};
  const auto it = configuracao.find(chave);
  if (it == configuracao.end() || !it->is_string()) return {};
  return json::qs(it->get<std::string>());
}

// An empty conversation or project on the hook means any; when both are filled, both must match.
bool HookVexora::aceita(const EventoVexora &e) const {
  return habilitado && eventos.contains(e.tipo()) && (conversaId.isEmpty() || conversaId == e.conversaId()) &&
         (projetoId.isEmpty() || projetoId == e.projetoId());
}

// One character plus 2 to 127 more makes 3 to 128: "ab" fails, "a.b" passes.
bool idDeHookValido(const QString &id) {
  static const QRegularExpression padrao(QStringLiteral("^[a-z0-9][a-z0-9._-]{2,127}$"));
  return padrao.match(id).hasMatch();
}

EventosVexora::EventosVexora(Temporizacao temporizacao, QObject *parent)
    : QObject(parent), _temporizacao(std::move(temporizacao)) {}

EventosVexora &EventosVexora::instance() {
  static auto *e = new EventosVexora;
  return *e;
}

void EventosVexora::registrarExecutor(TipoAcaoHookVexora acao, Executor executor) {
  _executores[acao] = std::move(executor);
}

// The checks come before the list changes, so a refused hook leaves the bus as it was. A disabled
// hook is not refused here; aceita keeps it from running.
void EventosVexora::registrarHook(const HookVexora &hook) {
  if (!idDeHookValido(hook.id)) throw ErroDeHook(QStringLiteral("ID de hook inválido."));
  for (const HookVexora &h : _hooks)
    if (h.id == hook.id) throw ErroDeHook(QStringLiteral("Hook já registrado: ") + hook.id + QLatin1Char('.'));
  if (hook.eventos.isEmpty()) throw ErroDeHook(QStringLiteral("Hook sem evento não pode ser registrado."));
  _hooks << hook;
}

void EventosVexora::removerHook(const QString &id) {
  _hooks.removeIf([&](const HookVexora &h) { return h.id == id; });
}

namespace {

// resultados and limites have one slot per accepted hook, under the same index, and faltam counts
// the results still empty. The timers sit in a std::vector because QList cannot hold a unique_ptr.
struct Emissao {
  QList<std::optional<ResultadoHookVexora>> resultados;
  std::vector<std::unique_ptr<Temporizador>> limites;
  int faltam = 0;
  Conclusao fim;
};

// The first result for a slot wins: an executor that ends after its limit finds the slot filled
// and is ignored, so faltam drops once per hook.
void concluir(const std::shared_ptr<Emissao> &e, qsizetype i, ResultadoHookVexora r) {
  if (e->resultados[i]) return;
  e->resultados[i] = std::move(r);
  // Dropping a timer from inside its own callback is safe for every
  // Temporizacao.
  e->limites[size_t(i)].reset();
  if (--e->faltam == 0) e->fim.completar();
}

// Not awaited by anyone: its end, or the limit, reports to the emission.
QCoro::Task<void> rodarHook(EventosVexora::Executor executor, HookVexora hook, EventoVexora evento,
                            std::weak_ptr<Emissao> emissao, qsizetype i) {
  // The parameters are copies kept by the coroutine, so the executor, hook and event stay alive
  // even after emitir has returned.
  ResultadoHookVexora r{hook.id, false, {}};
  try {
    co_await executor(hook, evento);
    r.ok = true;
  } catch (const std::exception &x) {
    r.erro = QString::fromUtf8(x.what());
  } catch (...) {
    r.erro = QStringLiteral("Falha desconhecida do hook.");
  }
  // Empty once emitir has finished: the limit does not stop the executor, but its late end then
  // has nothing to report to.
  if (auto e = emissao.lock()) concluir(e, i, std::move(r));
}

} // namespace

QCoro::Task<QList<ResultadoHookVexora>> EventosVexora::emitir(EventoVexora evento) {
  // A copy, so hooks added or removed while executors run do not change this emission; results
  // come back in this order.
  QList<HookVexora> aceitos;
  for (const HookVexora &h : _hooks)
    if (h.aceita(evento)) aceitos << h;
  if (aceitos.isEmpty()) co_return QList<ResultadoHookVexora>();

  auto e = std::make_shared<Emissao>();
  e->resultados.resize(aceitos.size());
  e->limites.resize(size_t(aceitos.size()));
  // Set to the full count before any hook starts: with three hooks, one that ends at once leaves
  // 2, so fim cannot complete early.
  e->faltam = int(aceitos.size());
  for (qsizetype i = 0; i < aceitos.size(); ++i) {
    const HookVexora &h = aceitos[i];
    const auto ex = _executores.find(h.acao);
    if (ex == _executores.end() || !ex->second) {
      concluir(e, i, {h.id, false,
                      QStringLiteral("Executor não disponível para ") + eventos::nome(h.acao) + QLatin1Char('.')});
      continue;
    }
    // Weak, because the emission owns the timer and a strong pointer in its callback would close a
    // cycle.
    std::weak_ptr<Emissao> fraca = e;
    const QString id = h.id;
    // Armed before the executor starts, since that may end without suspending and concluir must
    // find the timer to drop it. The sentence spells out the limit, so it must change together
    // with limite.
    e->limites[size_t(i)] = _temporizacao(limite, false, [fraca, i, id] {
      if (auto viva = fraca.lock())
        concluir(viva, i, {id, false, QStringLiteral("O hook não terminou em 30 segundos.")});
    });
    rodarHook(ex->second, h, evento, fraca, i);
  }
  if (e->faltam > 0) co_await e->fim.esperar();
  QList<ResultadoHookVexora> r;
  // faltam has reached zero by now, so each slot holds a value.
  for (const auto &x : e->resultados) r << *x;
  co_return r;
}

QCoro::Task<QList<ResultadoHookVexora>> emitirPorNome(EventosVexora &barramento, QString tipo, QString conversaId,
                                                      Json dados, QString projeto, QString tarefaId) {
  // An unknown name gives the same empty list as an event that no hook accepts.
  const std::optional<TipoEventoVexora> t = eventos::deNome(tipo);
  if (!t) co_return QList<ResultadoHookVexora>();
  const EventoVexora e(*t, conversaId, projeto, dados, tarefaId);
  const QList<ResultadoHookVexora> r = co_await barramento.emitir(e);
  co_return r;
}
