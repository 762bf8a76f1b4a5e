/*
 * Checks the installed version of each official runtime that the configured providers use, updates
 * it on request or unattended, and keeps the latest state for display. State is held per command,
 * so runtimes sharing a command share one entry, and storing an entry emits `mudou`. A round walks
 * the runtimes one at a time: `conferir` gets the version, then `atualizar` may run if the round
 * is automatic. After a successful update the model lists are fetched again and new models are
 * joined to the profiles. `iniciar` starts the first round and the clock that repeats it, and
 * `encerrar` drops the clock.
 */
#include "core/provedores/atualizador_de_provedores.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"
#include "core/conversa/traducao.h"
#include "llm/llm_exception.h"

#include <QDateTime>
#include <QPointer>

// One check of a command in flight; its waiters hear `pronta` and keep its
// outcome, which outlives the check.
struct DesfechoDaConferencia {
  // Set once the check has ended, with or without an error. While it is false, `estado` and `erro`
  // mean nothing.
  bool feita = false;
  EstadoAtualizacaoProvedor estado;
  std::exception_ptr erro;
};

// Exists so that several callers can wait on one check. It is a child of the updater, so it goes
// when the updater does; waiters therefore hold `desfecho` by shared pointer and never read the
// result through this object.
class ConferenciaEmVoo : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  std::shared_ptr<DesfechoDaConferencia> desfecho = std::make_shared<DesfechoDaConferencia>();
Q_SIGNALS:
  void pronta();
};

namespace {

AtualizadorDeProvedores *&instancia() {
  static AtualizadorDeProvedores *a = nullptr;
  return a;
}

const QString chaveAuto = QStringLiteral("provedores_atualizar_auto");
const QString chaveConferido = QStringLiteral("provedores_conferido_em");

// False when no executable is found, so a runtime that cannot be located is not updated
// unattended.
QCoro::Task<bool> semAssistenciaDoRuntime(QString id) {
  const std::optional<QString> exe = co_await RuntimeOficial::executavel(id);
  co_return exe && RuntimeOficial::atualizaSemAssistencia(id, *exe);
}

} // namespace

// Fields left out of `t` keep their value, while a field set to an empty string is overwritten.
// Passing `.erro = QString()` thus clears the error, and leaving `erro` out preserves it.
// `passoManual` is carried over unchanged.
EstadoAtualizacaoProvedor EstadoAtualizacaoProvedor::copiar(const Troca &t) const {
  EstadoAtualizacaoProvedor e = *this;
  if (t.instalada) e.instalada = *t.instalada;
  if (t.ultima) e.ultima = *t.ultima;
  if (t.disponivel) e.disponivel = *t.disponivel;
  if (t.atualizando) e.atualizando = *t.atualizando;
  if (t.erro) e.erro = *t.erro;
  if (t.linha) e.linha = *t.linha;
  return e;
}

// A missing or empty `modelosVisiveis` is left as it is, since adding to it would turn it into a
// subset holding just the new models. With [a] visible and [a, b] new, the result is [a, b].
void incorporarModelosNovos(ProviderProfile &perfil, const QStringList &novos) {
  if (!perfil.modelosVisiveis || perfil.modelosVisiveis->isEmpty() || novos.isEmpty()) return;
  for (const QString &m : novos)
    if (!perfil.modelosVisiveis->contains(m)) perfil.modelosVisiveis->append(m);
}

AtualizadorDeProvedores::AtualizadorDeProvedores(AppState &estado, Opcoes opcoes)
    : _app(estado), _opcoes(std::move(opcoes)) {
  if (!_opcoes.atualizaSozinho) _opcoes.atualizaSozinho = semAssistenciaDoRuntime;
}

AtualizadorDeProvedores::~AtualizadorDeProvedores() {
  // Another updater may have been installed since; its registration must survive this destruction.
  if (instancia() == this) instancia() = nullptr;
}

AtualizadorDeProvedores *AtualizadorDeProvedores::instance() { return instancia(); }
void AtualizadorDeProvedores::definirInstancia(AtualizadorDeProvedores *a) { instancia() = a; }

qint64 AtualizadorDeProvedores::_agoraMs() const {
  return _opcoes.agora ? _opcoes.agora() : QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<void> AtualizadorDeProvedores::iniciar() {
  if (iniciado) co_return;
  iniciado = true;
  automatico = _app.store.lerBool(chaveAuto, automatico);
  // Started without waiting, so boot is not held up by the version checks. The task runs up to its
  // first suspension before the clock is created.
  conferirTodos(true);
  QPointer<AtualizadorDeProvedores> eu(this);
  _relogio = _opcoes.temporizacao(_opcoes.intervalo, true, [eu] {
    if (eu) eu->_tique();
  });
}

// Runs at each beat of the clock, but a round starts only when `umDia` has passed since the stamp.
// A round that throws leaves the stamp unwritten, so the next beat tries again.
QCoro::Task<void> AtualizadorDeProvedores::_tique() {
  Guarda eu(this);
  const qint64 conferido = _app.store.lerInt(chaveConferido, 0);
  // A stamp later than now (a clock set back) counts as never checked.
  const qint64 desde = conferido > _agoraMs() ? 0 : conferido;
  if (_agoraMs() - desde < umDia) co_return;
  try {
    GUARDADO(eu, co_await conferirTodos(true));
  } catch (const std::exception &) {
  }
}

void AtualizadorDeProvedores::encerrar() { _relogio.reset(); }

// Gives one id per command: when two profiles' runtimes resolve to the same command, the first one
// met stands for both, so the tool is not checked or updated twice.
QStringList AtualizadorDeProvedores::runtimesEmUso() const {
  QStringList ids, comandos;
  for (const ProviderProfile &p : _app.providers) {
    const QString id = p.runtimeId;
    if (!p.usaContaOficial() || id.isEmpty() || id == u"muse" || !RuntimeOficial::pacoteNpmOficial(id)) continue;
    const QString c = RuntimeOficial::comando(id);
    if (comandos.contains(c)) continue;
    comandos << c;
    ids << id;
  }
  return ids;
}

EstadoAtualizacaoProvedor AtualizadorDeProvedores::estadoDe(const QString &runtimeId) const {
  return _estados.value(RuntimeOficial::comando(runtimeId));
}

void AtualizadorDeProvedores::_por(const QString &runtimeId, EstadoAtualizacaoProvedor e) {
  _estados.insert(RuntimeOficial::comando(runtimeId), std::move(e));
  Q_EMIT mudou();
}

// Compares commands, not ids, because replacing a tool affects every runtime that runs it. The
// open conversation is added in case the list does not hold it; a duplicate merely repeats the
// test.
bool AtualizadorDeProvedores::ocupado(const QString &runtimeId) const {
  const QString comando = RuntimeOficial::comando(runtimeId);
  QList<Conversation> conversas = _app.conversations;
  if (_app.current) conversas << *_app.current;
  for (const Conversation &c : conversas) {
    if (!_app.conversaGerando(c.id)) continue;
    const std::optional<ProviderProfile> p = _app.provedorDaConversa(c);
    if (p && p->usaContaOficial() && !p->runtimeId.isEmpty() && RuntimeOficial::comando(p->runtimeId) == comando)
      return true;
  }
  return false;
}

// Joins the check already running for the same command, or starts one. An error of the check is
// rethrown to each waiter.
QCoro::Task<EstadoAtualizacaoProvedor> AtualizadorDeProvedores::conferir(QString runtimeId) {
  const QString comando = RuntimeOficial::comando(runtimeId);
  QPointer<ConferenciaEmVoo> c = _emVoo.value(comando);
  if (!c) {
    c = new ConferenciaEmVoo(this);
    _emVoo.insert(comando, c);
    // The check may finish inside this call, having already emitted `pronta`. Hence `feita` is
    // tested before waiting, and the object is released with `deleteLater`, which keeps `c` valid
    // for the next line.
    _conferir(comando, runtimeId, c);
  }
  const std::shared_ptr<DesfechoDaConferencia> d = c->desfecho;
  if (!d->feita) {
    ProximoSinal espera(c.data(), &ConferenciaEmVoo::pronta);
    co_await espera;
  }
  // Reached when the wait ended without the check completing. Only the local `d` is used from here
  // on, as the updater may no longer exist.
  if (!d->feita) throw LlmException(QStringLiteral("A conferência da versão foi interrompida."));
  if (d->erro) std::rethrow_exception(d->erro);
  co_return EstadoAtualizacaoProvedor(d->estado);
}

QCoro::Task<void> AtualizadorDeProvedores::_conferir(QString comando, QString runtimeId, ConferenciaEmVoo *c) {
  QPointer<ConferenciaEmVoo> conf(c);
  const std::shared_ptr<DesfechoDaConferencia> d = c->desfecho;
  Guarda eu(this);
  try {
    GUARDADO(eu, const ConferenciaDeVersao v = co_await RuntimeOficial::conferirVersao(runtimeId));
    // The state is read after the wait, so progress or an error stored meanwhile is kept and just
    // the version fields change.
    d->estado = estadoDe(runtimeId).copiar({.instalada = v.instalada, .ultima = v.ultima, .disponivel = v.atualizacaoDisponivel});
    _por(runtimeId, d->estado);
  } catch (...) {
    if (!eu) co_return;
    d->erro = std::current_exception();
  }
  d->feita = true;
  // Removed before the signal, so a waiter that asks again on waking starts a new check instead of
  // joining this finished one.
  if (_emVoo.value(comando) == conf) _emVoo.remove(comando);
  if (!conf) co_return;
  Q_EMIT conf->pronta();
  conf->deleteLater();
}

// One round at a time; a call during a round returns at once. With `automaticoAgora` false it
// checks without updating. A check that fails ends the round and is rethrown, after `conferindo`
// is lowered and before the stamp is written.
QCoro::Task<void> AtualizadorDeProvedores::conferirTodos(bool automaticoAgora) {
  if (conferindo) co_return;
  Guarda eu(this);
  conferindo = true;
  Q_EMIT mudou();
  try {
    for (const QString &id : runtimesEmUso()) {
      GUARDADO(eu, const EstadoAtualizacaoProvedor e = co_await conferir(id));
      if (!automaticoAgora || !automatico || !e.disponivel || ocupado(id)) continue;
      // Unattended, never the vendor's fetched script: such a tool waits
      // for the person's press.
      GUARDADO(eu, const bool sozinho = co_await _opcoes.atualizaSozinho(id));
      if (!sozinho) continue;
      GUARDADO(eu, co_await atualizar(id, true));
    }
  } catch (...) {
    if (!eu) co_return;
    conferindo = false;
    Q_EMIT mudou();
    throw;
  }
  try {
    GUARDADO(eu, co_await _app.store.gravar(chaveConferido, Json(_agoraMs())));
  } catch (const std::exception &) {
  }
  conferindo = false;
  Q_EMIT mudou();
}

// Refuses while a conversation is generating through the same command; a silent call leaves that
// refusal out of the stored state. Otherwise it marks the state as updating, runs the update,
// looks for new models, checks the version again and stores the final state.
QCoro::Task<ResultadoAtualizacaoRuntime> AtualizadorDeProvedores::atualizar(QString runtimeId, bool silencioso) {
  const QString nome = RuntimeOficial::nomeDoClienteOficial(runtimeId);
  const QString comando = RuntimeOficial::comando(runtimeId);
  if (ocupado(runtimeId)) {
    const QString texto = traduzir("Há uma conversa usando este provedor agora. Atualize quando ela terminar.");
    if (!silencioso) _por(runtimeId, estadoDe(runtimeId).copiar({.erro = texto}));
    co_return ResultadoAtualizacaoRuntime{false, {}, {}, texto, {}};
  }
  Guarda eu(this, ResultadoAtualizacaoRuntime{});
  _por(runtimeId, estadoDe(runtimeId).copiar({.atualizando = true, .erro = QString(), .linha = QString()}));
  QPointer<AtualizadorDeProvedores> fraco(this);
  const std::function<void(QString)> aoLer = [fraco, runtimeId](QString l) {
    // Output lines can arrive after the updater is gone, hence the weak pointer.
    if (fraco) fraco->_por(runtimeId, fraco->estadoDe(runtimeId).copiar({.linha = l}));
  };
  GUARDADO(eu, const ResultadoAtualizacaoRuntime r = co_await RuntimeOficial::atualizar(runtimeId, aoLer));

  QStringList novos;
  if (r.ok) {
    // A copy, because the fetch below suspends and changes the stored profiles. `p.models`
    // therefore still holds the list from before the update.
    const QList<ProviderProfile> perfis = _app.providers;
    for (const ProviderProfile &p : perfis) {
      if (!p.usaContaOficial() || p.runtimeId.isEmpty() || RuntimeOficial::comando(p.runtimeId) != comando) continue;
      const QStringList antes = p.models;
      QStringList buscados;
      try {
        GUARDADO(eu, const QStringList lidos = co_await _app.fetchModels(p));
        buscados = lidos;
      } catch (const std::exception &) {
        // A failed fetch skips this profile; the update itself still counts as done.
        continue;
      }
      QStringList doPerfil;
      // With [a] before and [auto, a, b, b] fetched, `doPerfil` becomes [b].
      for (const QString &m : buscados)
        if (m != u"auto" && !antes.contains(m) && !doPerfil.contains(m)) doPerfil << m;
      if (doPerfil.isEmpty()) continue;
      // The fetch stored the new list; the subset joins it on the stored profile.
      for (ProviderProfile &guardado : _app.providers)
        if (guardado.id == p.id) incorporarModelosNovos(guardado, doPerfil);
      for (const QString &m : doPerfil)
        if (!novos.contains(m)) novos << m;
    }
    if (!novos.isEmpty()) {
      GUARDADO(eu, co_await _app.salvarProvedores());
    }
  }

  // If this second check fails, `v` stays empty and the installed version falls back to the one
  // the update reported.
  ConferenciaDeVersao v;
  try {
    GUARDADO(eu, const ConferenciaDeVersao lida = co_await RuntimeOficial::conferirVersao(runtimeId));
    v = lida;
  } catch (const std::exception &) {
  }
  EstadoAtualizacaoProvedor fim;
  fim.instalada = v.instalada.isEmpty() ? r.versaoAtual : v.instalada;
  fim.ultima = v.ultima;
  // After a successful update nothing is offered, even if the check still reports a newer version.
  fim.disponivel = v.atualizacaoDisponivel && !r.ok;
  fim.erro = r.ok ? QString() : r.mensagem;
  fim.passoManual = r.ok ? QString() : r.passoManual;
  _por(runtimeId, fim);

  if (aoAvisar) {
    // An update that ends on the same version gives no notice. A failure is announced here only
    // for a silent call; otherwise it is left in the stored state.
    if (r.ok && r.versaoAnterior != r.versaoAtual) {
      QString aviso = nome + QLatin1Char(' ') + traduzir("atualizado para") + QLatin1Char(' ') + r.versaoAtual;
      if (!novos.isEmpty()) {
        QStringList rotulos;
        for (const QString &m : novos) rotulos << _app.rotuloDoModelo(m, QString());
        aviso += QStringLiteral(" — ") + traduzir("modelos novos") + QStringLiteral(": ") + rotulos.join(QStringLiteral(", "));
      }
      aoAvisar(aviso);
    } else if (!r.ok && silencioso) {
      aoAvisar(traduzir("Não consegui atualizar o") + QLatin1Char(' ') + nome + QStringLiteral(". ") +
               traduzir("Veja o passo manual em Ajustes › Provedores."));
    }
  }
  co_return r;
}

// The choice takes effect in memory even when saving it fails. Turning it on starts a round
// without waiting for it.
QCoro::Task<void> AtualizadorDeProvedores::definirAutomatico(bool ligado) {
  Guarda eu(this);
  automatico = ligado;
  Q_EMIT mudou();
  try {
    GUARDADO(eu, co_await _app.store.gravar(chaveAuto, Json(ligado)));
  } catch (const std::exception &) {
  }
  if (ligado) conferirTodos(true);
}

QCoro::Task<void> AtualizadorDeProvedores::atualizarTodos() {
  Guarda eu(this);
  for (const QString &id : runtimesEmUso()) {
    EstadoAtualizacaoProvedor e = estadoDe(id);
    // Only a runtime with no known latest version is checked first; the others rely on the state
    // already stored.
    if (e.ultima.isEmpty()) {
      GUARDADO(eu, const EstadoAtualizacaoProvedor conferido = co_await conferir(id));
      e = conferido;
    }
    if (!e.disponivel) continue;
    GUARDADO(eu, co_await atualizar(id, false));
  }
}

#include "atualizador_de_provedores.moc"
