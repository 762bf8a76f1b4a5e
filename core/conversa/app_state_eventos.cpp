// The account's live events: one subscription while signed in, the setting
// on and the window in front; reconnected after it ends, held back while the
// service refuses the key; each event applied here.
#include "core/conversa/app_state.h"
#include "core/conversa/sincronia.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

#include <QDateTime>
#include <QPointer>

// Shared by the state, the reader and the running pulls, so the client outlives the drop for
// whoever is still inside a request. They compare notes through cancelada, which the event
// coroutines test before touching the state.
struct InscricaoDosEventos {
  bool cancelada = false;
  QString identidade;
  ProviderProfile perfil;
  std::shared_ptr<QbSync> cliente;
  // Closes the stream's connection when the subscription is dropped.
  std::shared_ptr<Cancelamento> corte = std::make_shared<Cancelamento>();
};

namespace {

// Counts the ids in _puxadasEmCurso; the others wait in _puxadasNaFila.
constexpr int kPuxadasAoMesmoTempo = 6;
// No id of the service is this long; such an event names nothing.
constexpr qsizetype kMaiorId = 256;

// Takes its arguments by value because the reader does not await it: the frame needs its own copy
// of the event after the reader has moved on.
QCoro::Task<void> tratarEvento(QPointer<AppState> eu, std::shared_ptr<InscricaoDosEventos> insc, QbEvent e) {
  if (!eu || insc->cancelada) co_return;
  // An event of any name proves the connection works, so this comes before the name is looked at,
  // and registrar is called without a refusal.
  eu->tempoRealConectado = true;
  eu->marcarRedeOk();
  eu->freioDosEventos.registrar(insc->identidade, QDateTime::currentDateTimeUtc());
  try {
    if (e.nome == u"conversation.updated") {
      const qint64 revisao = e.revision();
      // A revision below 1 leaves the cursor alone, yet the pull is still asked for.
      if (revisao >= 1) eu->cursorDeEventos = revisao;
      const QString id = e.id();
      if (!id.isEmpty() && id.size() <= kMaiorId) eu->_pedirPuxada(id, revisao);
    } else if (e.nome == u"conversation.deleted") {
      const QbDeletedConversation d = QbDeletedConversation::fromJson(e.dados);
      if (d.id.size() <= kMaiorId) {
        auto exclusao = eu->aplicarExclusaoRemota(d);
        co_await exclusao;
      }
    } else if (e.nome == u"ready") {
      const std::optional<qint64> cursor = json::inteiroOpt(e.dados, "cursor");
      // Here the cursor only rises: at 40, a ready with 55 moves it to 55 and one with 30 changes
      // nothing.
      if (eu && cursor && *cursor > eu->cursorDeEventos) eu->cursorDeEventos = *cursor;
    }
  } catch (const std::exception &x) {
    console::escrever(QStringLiteral("tempo-real"), QStringLiteral("evento ignorado: ") + QString::fromUtf8(x.what()));
  }
  // The state may have been destroyed while the deletion was awaited, hence the second test.
  if (eu) eu->notifyListeners();
}

QCoro::Task<void> lerEventos(QPointer<AppState> eu, std::shared_ptr<InscricaoDosEventos> insc, qint64 cursor) {
  std::optional<LlmException> recusa;
  bool falhou = false;
  try {
    auto gerador = insc->cliente->eventos(cursor, insc->corte);
    auto it = co_await gerador.begin();
    while (it != gerador.end()) {
      if (!eu || insc->cancelada) co_return;
      // Not awaited, so a slow deletion does not hold back the next event.
      tratarEvento(eu, insc, *it);
      co_await ++it;
    }
  } catch (const LlmException &e) {
    falhou = true;
    // Copied out because the caught exception is gone once the handler ends.
    recusa = e;
  } catch (const std::exception &) {
    falhou = true;
  }
  // A dropped subscription must stop here: going on would tear down whatever subscription has
  // replaced it.
  if (!eu || insc->cancelada) co_return;
  // Only an LlmException reaches the brake. A normal end or another failure just leads to the
  // reconnection.
  if (falhou && recusa)
    eu->freioDosEventos.registrar(insc->identidade, QDateTime::currentDateTimeUtc(), &*recusa);
  eu->_religarEventos();
}

// The subscription goes quietly: its reader sees it cancelled and ends.
void largar(std::shared_ptr<InscricaoDosEventos> insc) {
  if (!insc) return;
  // Set before the cut, so a reader woken by the closing connection already finds itself
  // cancelled.
  insc->cancelada = true;
  try {
    insc->corte->cancelar();
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("tempo-real"), QStringLiteral("conexão largada caiu: ") + QString::fromUtf8(e.what()));
  }
}

} // namespace

QCoro::Task<void> AppState::ligarEventos() {
  const std::optional<ProviderProfile> p = syncProvider();
  // _ligandoEventos covers the gap in which the key is still being read and _inscricaoDosEventos
  // is still null; without it two calls could open two streams.
  if (!p || _inscricaoDosEventos || !store.tempoReal() || _ligandoEventos) co_return;
  Guarda eu(this);
  _ligandoEventos = true;
  std::exception_ptr falha;
  try {
    auto ligacao = _ligarEventos(*p);
    GUARDADO(eu, co_await ligacao);
  } catch (...) {
    // Kept until the flag is cleared; otherwise one failure would leave _ligandoEventos set and
    // block later attempts.
    falha = std::current_exception();
  }
  if (!eu) co_return;
  _ligandoEventos = false;
  if (falha) std::rethrow_exception(falha);
}

QCoro::Task<void> AppState::_ligarEventos(ProviderProfile perfil) {
  Guarda eu(this);
  GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
  if (chave.isEmpty()) co_return;
  GUARDADO(eu, const QString identidade = co_await identidadeDaChave(perfil));
  const QDateTime agora = QDateTime::currentDateTimeUtc();
  if (freioDosEventos.podeTentar(identidade, agora)) {
    auto insc = std::make_shared<InscricaoDosEventos>();
    insc->identidade = identidade;
    insc->perfil = perfil;
    insc->cliente = std::make_shared<QbSync>(perfil.baseUrl, chave);
    // Stored before the reader starts, since the coroutine runs at once up to its first suspension
    // and what it calls looks for this subscription.
    _inscricaoDosEventos = insc;
    lerEventos(QPointer<AppState>(this), insc, cursorDeEventos);
    co_return;
  }
  const std::optional<QDateTime> libera = freioDosEventos.liberaEm();
  if (libera && !_timerEventos) {
    // One second past the release: 30 s ahead gives 31000 ms, a moment already past gives 1000 ms.
    const qint64 ms = std::max<qint64>(0, agora.msecsTo(*libera)) + 1000;
    QPointer<AppState> ptr(this);
    _timerEventos = _temporizacao(std::chrono::milliseconds(ms), false, [ptr] {
      if (!ptr) return;
      // Emptied first, because _ligarEventos arms a new wait only when this slot is free.
      ptr->_timerEventos.reset();
      ptr->ligarEventos();
    });
  }
}

// Called by the reader as it ends. The five seconds are the shortest wait; if the brake still
// refuses then, _ligarEventos arms a longer one.
void AppState::_religarEventos() {
  tempoRealConectado = false;
  largar(std::move(_inscricaoDosEventos));
  _inscricaoDosEventos.reset();
  _timerEventos.reset();
  QPointer<AppState> ptr(this);
  _timerEventos = _temporizacao(std::chrono::seconds(5), false, [ptr] {
    if (!ptr) return;
    ptr->_timerEventos.reset();
    ptr->ligarEventos();
  });
  notifyListeners();
}

// Running pulls are not interrupted: they hold their own reference to the subscription. Their
// follow-ups are dropped as long as no new one exists.
void AppState::desligarEventos() {
  largar(std::move(_inscricaoDosEventos));
  _inscricaoDosEventos.reset();
  _timerEventos.reset();
  _puxadasNaFila.clear();
  tempoRealConectado = false;
}

void AppState::_pedirPuxada(const QString &remoteId, qint64 revisao) {
  const auto emCurso = _puxadasEmCurso.find(remoteId);
  if (emCurso != _puxadasEmCurso.end()) {
    // Folds into one more pull after the one running.
    *emCurso = std::max(emCurso->value_or(0), revisao);
    return;
  }
  for (auto &[id, rev] : _puxadasNaFila)
    if (id == remoteId) {
      // A revision below 1 replaces the queued one, as it makes _puxarUma fetch without comparing
      // revisions. Otherwise the highest stays: 7 queued, then 9, then 8, gives one pull at 9.
      rev = revisao < 1 ? revisao : std::max(rev, revisao);
      return;
    }
  _puxadasNaFila.append({remoteId, revisao});
  _soltarPuxadas();
}

// Runs after each request is queued and after each pull ends, taking from the front until the
// ceiling is reached.
void AppState::_soltarPuxadas() {
  while (_puxadasEmCurso.size() < kPuxadasAoMesmoTempo && !_puxadasNaFila.isEmpty()) {
    const std::shared_ptr<InscricaoDosEventos> insc = _inscricaoDosEventos;
    if (!insc) {
      _puxadasNaFila.clear();
      return;
    }
    const auto [id, revisao] = _puxadasNaFila.takeFirst();
    // Marked as running before the pull starts; nullopt means no follow-up is wanted, a number
    // asks for one more pull.
    _puxadasEmCurso.insert(id, std::nullopt);
    // The lambda captures nothing: it is a temporary, and captures would dangle after the first
    // suspension, while parameters live in the coroutine's frame.
    [](QPointer<AppState> eu, std::shared_ptr<InscricaoDosEventos> insc, QString id,
       qint64 revisao) -> QCoro::Task<void> {
      try {
        auto puxada = eu->_puxarUma(insc->perfil, insc->cliente.get(), id, revisao);
        co_await puxada;
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("tempo-real"), QStringLiteral("nao puxei ") + id + QStringLiteral(": ") +
                                                            QString::fromUtf8(e.what()));
      }
      if (!eu) co_return;
      // Frees the slot and reads the follow-up in one step. If 7 and 9 arrived during the pull, a
      // single one for 9 goes to the front.
      const std::optional<qint64> mais = eu->_puxadasEmCurso.take(id);
      if (mais && eu->_inscricaoDosEventos) eu->_puxadasNaFila.prepend({id, *mais});
      eu->_soltarPuxadas();
    }(QPointer<AppState>(this), insc, id, revisao);
  }
}

// The client comes as a bare pointer; the caller must hold the subscription that owns it until
// this ends.
QCoro::Task<void> AppState::_puxarUma(ProviderProfile perfil, QbSync *cliente, QString remoteId, qint64 revisao) {
  Guarda eu(this);
  if (remoteId.isEmpty() || _idRemotoFoiApagado(remoteId)) co_return;
  GUARDADO(eu, co_await _desmarcarRemotaAusente(remoteId));
  GUARDADO(eu, const std::optional<Conversation> local = co_await db.byRemoteId(remoteId));
  // With revision 9 stored, an event for 8 or 9 fetches nothing. A revision below 1 skips this
  // test.
  if (local && revisao >= 1 && local->revision >= revisao) co_return;
  const bool abertaELigada = current && current->remoteId.value_or(QString()) == remoteId;
  // The open conversation is not replaced under a running turn; its id is set aside instead.
  if (streaming() && abertaELigada) {
    _puxadasAdiadas.insert(remoteId);
    co_return;
  }
  bool ausente = false;
  try {
    auto leitura = cliente->get(remoteId);
    GUARDADO(eu, const QbConversation r = co_await leitura);
    if (r.messages.isEmpty()) co_return;
    auto aplicacao = aplicarConversaDaConta(perfil, r);
    GUARDADO(eu, co_await aplicacao);
    GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
    // The open conversation may have been linked by this very application
    // (its twin arrived), which its copy in memory does not know yet.
    GUARDADO(eu, const std::optional<Conversation> ligada = co_await db.byRemoteId(remoteId));
    if (current && (current->remoteId.value_or(QString()) == remoteId || (ligada && ligada->id == current->id))) {
      const QString aberta = current->id;
      GUARDADO(eu, co_await openConversation(aberta, false));
    }
    // The event was handled before this pull ended: the screens learn of
    // the change here.
    notifyListeners();
  } catch (const LlmException &e) {
    // Only noted here, since C++ forbids co_await inside a handler; the mark is written below.
    // Other failures leave the conversation as it was.
    ausente = e.status == 404;
  } catch (const std::exception &) {
  }
  if (!eu || !ausente) co_return;
  GUARDADO(eu, co_await _marcarRemotaAusente(remoteId));
}
