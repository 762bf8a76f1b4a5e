// The account on this device: who the person is towards the service (none,
// a guest of this device, or a signed-in account), the account in memory
// and its offline copy, the owner of the local conversations, the device's
// session, and the small counters the screens read (usage, notices,
// contact). Also what the chat page reaches of the account's service.
#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"

#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QSysInfo>
#include <QUuid>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// Work the caller does not wait for: its failure is one console line.
void semEsperar(std::function<QCoro::Task<void>()> passo, QString area, QString oque) {
  // The lambda captures nothing and takes its data as parameters because parameters are moved into
  // the coroutine frame. Captures would die with this temporary lambda at the first suspension,
  // while the work still runs.
  [](std::function<QCoro::Task<void>()> passo, QString area, QString oque) -> QCoro::Task<void> {
    try {
      co_await passo();
    } catch (const std::exception &e) {
      console::escrever(area, oque + QString::fromUtf8(e.what()));
    }
  }(std::move(passo), std::move(area), std::move(oque));
}

// Callers use the reference without a check, so the preset table must keep an entry with this id.
const Preset &presetDaCasa() {
  const Preset *p = presetById(QStringLiteral("vexora"));
  Q_ASSERT(p);
  return *p;
}

// Rethrowing is the way to get the real type back out of an exception_ptr. Anything but an
// LlmException yields no status, which recusaDaChave then reads as "not refused".
std::optional<int> statusDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &l) {
    return l.status;
  } catch (...) {
  }
  return std::nullopt;
}

// Tells a refused key from a passing failure: 401, 403 and 404 are refusals, while 500 or no
// status at all (a timeout, for example) is not.
bool recusaDaChave(const std::optional<int> &s) { return s && (*s == 401 || *s == 403 || *s == 404); }

} // namespace

// Either field is enough. The role is compared without regard to case, the plan exactly as
// written.
bool AppState::souAdmin() {
  return conta && (conta->role.toLower() == u"admin" || conta->plan == u"admin");
}

bool AppState::usoGerenciadoPeloVexora() {
  const auto p = activeProvider();
  return p && ehDaCasa(*p);
}

QCoro::Task<Json> AppState::usoDaConta() {
  const auto p = syncProvider();
  if (!p) throw LlmException(traduzir("Entre na sua conta para acompanhar a cota do plano."));
  const QString chave = co_await keyOf(p->id);
  // The client is a local of this coroutine, so it stays alive until the awaited answer has
  // arrived.
  QbSync cliente(p->baseUrl, chave);
  co_return co_await cliente.uso();
}

QCoro::Task<Json> AppState::compartilharConversa() {
  if (!current) throw LlmException(traduzir("Abra uma conversa primeiro."));
  const auto p = syncProvider();
  if (!p) throw LlmException(traduzir("Entre na sua conta para compartilhar uma conversa."));
  // Both ids are copied before the first wait, since the person may open another conversation
  // while the key or the link is being fetched.
  const QString localId = current->id;
  QString remoto = current->remoteId.value_or(QString()).trimmed();
  const QString chave = co_await keyOf(p->id);
  QbSync cliente(p->baseUrl, chave, std::chrono::seconds(20));
  // A conversation the house model answered is on the account under its
  // local id before this device learnt its remote one.
  if (remoto.isEmpty()) {
    auto busca = cliente.vinculo(localId);
    const std::optional<QString> achado = co_await busca;
    remoto = achado.value_or(QString()).trimmed();
  }
  if (remoto.isEmpty()) throw LlmException(traduzir("Esta conversa ainda não subiu para a sua conta."));
  co_return co_await cliente.compartilhar(remoto);
}

// Unlike sharing, this ends quietly when there is no conversation, no linked profile or no remote
// id, as nothing could then be withdrawn.
QCoro::Task<void> AppState::descompartilharConversa() {
  if (!current) co_return;
  const auto p = syncProvider();
  const QString remoto = current->remoteId.value_or(QString()).trimmed();
  if (!p || remoto.isEmpty()) co_return;
  const QString chave = co_await keyOf(p->id);
  QbSync cliente(p->baseUrl, chave);
  co_await cliente.descompartilhar(remoto);
}

// ---------------------------------------------------------------- identity

QCoro::Task<QString> AppState::garantirIdAparelho() {
  // A stored id always wins, because the guest's ownership of local conversations is built from
  // it; a new id would make this device another guest.
  const QString lido = store.idAparelho().trimmed();
  if (!lido.isEmpty()) co_return lido;
  // The store holds the value in memory before its write ends: a caller
  // meanwhile reads this id, so only one is ever made.
  const QString novo =
      (QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128)).toLower();
  // Each Id128 text has 32 hex digits, so the id is 64 lowercase digits with no braces or dashes.
  co_await store.setIdAparelho(novo);
  co_return novo;
}

// Rounds up to pages of 50 and keeps the result within 1 to 100: 50 conversations give 1 page, 51
// give 2, and 5001 still give 100. A count of zero or less gives 2.
int AppState::paginasParaSincronizarConta(qint64 conversas) {
  if (conversas <= 0) return 2;
  return int(std::clamp<qint64>((conversas + 49) / 50, 1, 100));
}

// Rebuilds the account from its offline copy without asking the service. It refuses the copy when
// no profile is linked, when it cannot be parsed or lacks an id or e-mail, or when the local owner
// is a guest or somebody else.
std::optional<QbAccount> AppState::contaDoRetratoLocal(const QString &contaLocal, const std::optional<Json> &retrato,
                                                       bool temSyncProvider) {
  if (!temSyncProvider || !retrato || !retrato->is_object()) return std::nullopt;
  QbAccount a;
  try {
    a = QbAccount::fromJson(*retrato);
  } catch (const std::exception &) {
    return std::nullopt;
  }
  const QString dono = contaLocal.trimmed().toLower();
  if (a.id.trimmed().isEmpty() || a.email.isEmpty() || ehConvidado(dono)) return std::nullopt;
  // An empty owner is accepted, since no other account then claims the local data. Both sides are
  // trimmed and lowercased, so a difference in case is not another person.
  if (!dono.isEmpty() && dono != a.email.trimmed().toLower()) return std::nullopt;
  return a;
}

// Each failed step returns empty bytes, so a bad picture means no avatar and never an error for
// the account being loaded.
QByteArray AppState::_lerAvatar(const QString &url) {
  if (!url.startsWith(QLatin1String("data:image"))) return {};
  const qsizetype i = url.indexOf(QLatin1String("base64,"));
  if (i < 0) return {};
  // Skips the 7 characters of "base64,". The size limit is then applied to the text itself, before
  // memory is spent on decoding it.
  const QStringView texto = QStringView(url).mid(i + 7);
  if (texto.size() > kMaiorAvatarBase64) return {};
  const auto decodificado =
      QByteArray::fromBase64Encoding(texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decodificado || decodificado.decoded.isEmpty()) return {};
  // Only a picture the reader decodes within its allocation limit is kept.
  QByteArray bytes = decodificado.decoded;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader leitor(&buffer);
  // The limit is in megabytes of decoded image: a small file that declares huge dimensions fails
  // to read instead of filling memory. The decoded picture is only a test; the compressed bytes
  // are what is returned.
  leitor.setAllocationLimit(32);
  if (leitor.read().isNull()) return {};
  return decodificado.decoded;
}

// Builds the house profile without saving it; the callers pass it to saveProvider. An existing one
// is copied, so its id and chosen model survive, and going from guest to account changes the same
// profile instead of adding a second.
ProviderProfile AppState::_perfilDaCasa(bool daConta) {
  const Preset &preset = presetDaCasa();
  ProviderProfile p;
  bool achou = false;
  for (const ProviderProfile &q : providers)
    if (q.presetId == u"vexora") {
      p = q;
      achou = true;
      break;
    }
  if (!achou) p = preset.toProfile(newId());
  p.name = preset.name;
  p.baseUrl = preset.baseUrl;
  if (p.model.isEmpty()) p.model = preset.model;
  // qbSync and guestAccess are set as opposites: a linked account has the first, a guest the
  // second.
  p.qbSync = daConta;
  p.supportsWeb = true;
  p.supportsImageGeneration = true;
  p.builtin = true;
  p.guestAccess = !daConta;
  return p;
}

// Reads the account from the service and returns whatever is in memory at the end. Without forcar
// a loaded account is returned at once. Several calls may overlap; geracaoDaConta lets only the
// newest one apply its answer.
QCoro::Task<std::optional<QbAccount>> AppState::carregarConta(bool forcar) {
  Guarda eu(this, std::optional<QbAccount>());
  if (conta && !forcar) co_return std::optional<QbAccount>(conta);
  const auto perfil = syncProvider();
  if (!perfil) {
    // With no linked profile, raising the number makes any read still out discard its answer, and
    // the loading flag is lowered here because that read will no longer do it.
    ++geracaoDaConta;
    if (carregandoConta) {
      carregandoConta = false;
      notifyListeners();
    }
    co_return std::nullopt;
  }
  // While signing out no new read starts, as its answer could bring back the account that is
  // leaving.
  if (saindoDaConta) co_return std::optional<QbAccount>(conta);
  const qint64 geracao = ++geracaoDaConta;
  if (!carregandoConta) {
    carregandoConta = true;
    notifyListeners();
  }
  std::exception_ptr falha;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
    QbSync cliente(perfil->baseUrl, chave, 20s);
    GUARDADO(eu, const QbAccount lida = co_await cliente.me());
    // A newer call has taken over: leave the loading flag alone, since that call still needs it.
    if (geracaoDaConta != geracao) co_return std::optional<QbAccount>(conta);
    // The profile or its key may have changed during the request. Both are read again, and the
    // answer counts only if they are the ones it was asked with.
    const auto agora = syncProvider();
    QString chaveAgora;
    if (agora && agora->id == perfil->id) {
      GUARDADO(eu, chaveAgora = co_await keyOf(agora->id));
    }
    if (!saindoDaConta && agora && agora->id == perfil->id && chaveAgora == chave) {
      // The local data changes owner before the account is published, so the new account is never
      // shown over the former owner's conversations. That switch waits too, hence the second check
      // of the number after it.
      GUARDADO(eu, co_await _trocarDonoLocal(lida.email));
      if (geracaoDaConta != geracao) co_return std::optional<QbAccount>(conta);
      conta = lida;
      avatarDaConta = _lerAvatar(lida.avatarUrl);
      freioDoUso._zerar();
      freioDosEventos._zerar();
      GUARDADO(eu, co_await store.setRetratoConta(lida.toLocalSnapshot()));
      // The tray is not awaited: the account is ready without waiting for the usage request.
      semEsperar([eu, forcar]() -> QCoro::Task<void> {
        if (eu) co_await eu->atualizarBandeja(forcar);
      }, QStringLiteral("uso"), QStringLiteral("bandeja: "));
    }
  } catch (...) {
    // The failure is kept and handled below because C++ does not allow co_await inside a catch
    // block, and dropping the offline copy has to wait for the store.
    falha = std::current_exception();
  }
  if (falha) {
    if (geracaoDaConta != geracao) co_return std::optional<QbAccount>(conta);
    // With an account loaded, a 503 keeps it and a 401 drops it together with its offline copy.
    // With none loaded, a 503 leaves the stored copy for later.
    const bool recusada = recusaDaChave(statusDe(falha));
    // A network or server failure keeps the account loaded; only a refused
    // key drops it, with its offline copy.
    if (!conta || recusada) {
      conta.reset();
      avatarDaConta.clear();
      if (recusada) {
        GUARDADO(eu, co_await store.setRetratoConta(std::nullopt));
      }
      semEsperar([eu]() -> QCoro::Task<void> {
        if (eu) co_await eu->atualizarBandeja(true);
      }, QStringLiteral("uso"), QStringLiteral("bandeja: "));
    }
    try {
      std::rethrow_exception(falha);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("conta"), QStringLiteral("não carreguei a conta: ") + QString::fromUtf8(e.what()));
    }
  }
  if (geracaoDaConta == geracao) carregandoConta = false;
  notifyListeners();
  co_return std::optional<QbAccount>(conta);
}

// Asks the house service for a session, by the given mode, and hands it to entrarComSessao, which
// does all the local work. The name and referral are left out of the body when blank.
QCoro::Task<void> AppState::entrarNaConta(QString email, QString indicacao, QString nome, QString modo,
                                          QString senha) {
  // The password goes in this body only, to the house's own origin, and is
  // kept nowhere.
  Json corpo = Json::object();
  corpo["email"] = json::u8(email.trimmed());
  // Sent exactly as typed, unlike the other fields: spaces at the ends may be part of a password.
  corpo["password"] = json::u8(senha);
  if (!nome.trimmed().isEmpty()) corpo["name"] = json::u8(nome.trimmed());
  if (!indicacao.trimmed().isEmpty()) corpo["indicacao"] = json::u8(indicacao.trimmed());
  auto pedido = QbSync::conta(presetDaCasa().baseUrl, std::move(corpo), modo);
  const QbSessao sessao = co_await pedido;
  co_await entrarComSessao(sessao);
}

// Turns a session into the signed-in state. The order matters: local owner, then the old account's
// traces, then profile and key, then the account itself, and last the device, which needs the
// account.
QCoro::Task<void> AppState::entrarComSessao(QbSessao sessao) {
  Guarda eu(this);
  // A session without a key would leave a profile that looks signed in and
  // fails every call.
  if (sessao.apiKey.trimmed().isEmpty()) throw LlmException(QStringLiteral("Resposta inválida do servidor."));
  const QString email = sessao.email.trimmed();
  if (!email.isEmpty()) {
    GUARDADO(eu, co_await _trocarDonoLocal(email));
  } else {
    // Without an e-mail the new owner is not known yet, so a former account's data is erased here
    // and carregarConta switches the owner once the service tells the e-mail. A guest's data
    // stays, to be adopted then.
    const QString dono = contaDasConversas();
    if (!dono.isEmpty() && !ehConvidado(dono)) {
      GUARDADO(eu, co_await _esquecerDadosDaConta());
    }
  }
  GUARDADO(eu, co_await store.setRetratoConta(std::nullopt));
  conta.reset();
  avatarDaConta.clear();
  // Nothing of a previous account shows under this one.
  naoLidas = 0;
  esquecerAvisos();
  const ProviderProfile perfil = _perfilDaCasa(true);
  semEsperar(vizinhos.conta.sincronizarEspaco, QStringLiteral("espaco"), QStringLiteral("não sincronizei: "));
  // The key goes to the vault before the profile list changes: a vault that
  // refuses leaves the list as it was (the owner switch stays; its data
  // waits in the database).
  try {
    GUARDADO(eu, co_await saveProvider(perfil, sessao.apiKey));
  } catch (const CofreIndisponivel &) {
    // The account in memory was already cleared above, so the screens must hear of it even though
    // the sign-in fails.
    if (eu) eu->notifyListeners();
    throw LlmException(traduzir("O cofre de senhas do sistema não respondeu — a chave não foi guardada."));
  }
  GUARDADO(eu, co_await setActiveProvider(perfil.id));
  // A model list that cannot be fetched does not undo the sign-in; the profile already has a
  // model, its own or the preset's.
  try {
    GUARDADO(eu, co_await fetchModels(perfil));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("modelos"), QStringLiteral("não atualizei a lista: ") + QString::fromUtf8(e.what()));
  }
  if (!eu) co_return;
  // Forced, which also makes the tray refresh that follows ignore its two-minute pause.
  GUARDADO(eu, co_await carregarConta(true));
  GUARDADO(eu, co_await vizinhos.conta.sincronizarMcps());
  // Comes after the account is loaded, because registrarAparelho returns at once while conta is
  // empty.
  semEsperar([eu]() -> QCoro::Task<void> {
    if (eu) co_await eu->registrarAparelho();
  }, QStringLiteral("sessao"), QStringLiteral("nao registrei: "));
}

// Gives this device a guest session. The local owner is derived from the device id, so coming back
// as a guest finds the same owner. It is switched before the request and therefore stays switched
// even if the service does not answer.
QCoro::Task<void> AppState::comecarComoConvidado() {
  Guarda eu(this);
  GUARDADO(eu, const QString aparelho = co_await garantirIdAparelho());
  GUARDADO(eu, co_await _trocarDonoLocal(aparelho.toLower() + kSufixoDoConvidado));
  auto pedido = QbSync::dispositivo(presetDaCasa().baseUrl, aparelho);
  GUARDADO(eu, const QbSessao sessao = co_await pedido);
  if (sessao.apiKey.trimmed().isEmpty()) throw LlmException(QStringLiteral("Resposta inválida do servidor."));
  const ProviderProfile perfil = _perfilDaCasa(false);
  GUARDADO(eu, co_await saveProvider(perfil, sessao.apiKey));
  GUARDADO(eu, co_await setActiveProvider(perfil.id));
  try {
    GUARDADO(eu, co_await fetchModels(perfil));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("modelos"), QStringLiteral("não atualizei a lista: ") + QString::fromUtf8(e.what()));
  }
  if (!eu) co_return;
  // An account read that is still waiting must not publish its answer over the guest. Having been
  // overtaken, it will not lower the loading flag either, so that is done below.
  ++geracaoDaConta;
  GUARDADO(eu, co_await store.setRetratoConta(std::nullopt));
  carregandoConta = false;
  conta.reset();
  avatarDaConta.clear();
  notifyListeners();
}

// Wraps the real work so that saindoDaConta, which holds carregarConta back, is lowered on failure
// too. The exception is passed on only after the flag is down and the screens are told.
QCoro::Task<void> AppState::sairDaConta() {
  Guarda eu(this);
  saindoDaConta = true;
  std::exception_ptr falha;
  try {
    GUARDADO(eu, co_await _sairDaConta());
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  saindoDaConta = false;
  notifyListeners();
  if (falha) std::rethrow_exception(falha);
}

// Ends with the device as a guest or, if that fails, with no linked profile at all. The former
// owner's local data is erased by the owner switch inside comecarComoConvidado, not directly here.
QCoro::Task<void> AppState::_sairDaConta() {
  Guarda eu(this);
  try {
    // Events stop first, so none arrives for an account being taken apart; a failure to stop them
    // is logged and the exit goes on.
    GUARDADO(eu, co_await vizinhos.conta.cancelarEventos());
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("tempo-real"), QString::fromUtf8(e.what()));
  }
  _esquecerNovaSync();
  ++geracaoDaConta;
  carregandoConta = false;
  GUARDADO(eu, co_await store.setRetratoConta(std::nullopt));
  conta.reset();
  avatarDaConta.clear();
  naoLidas = 0;
  esquecerAvisos();
  ultimaBandeja.reset();
  semEsperar([eu]() -> QCoro::Task<void> {
    if (eu) co_await eu->atualizarBandeja(true);
  }, QStringLiteral("uso"), QStringLiteral("bandeja: "));
  try {
    GUARDADO(eu, co_await vizinhos.conta.esquecerMcpsDaConta());
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("mcp"), QStringLiteral("sair: ") + QString::fromUtf8(e.what()));
  }
  // The owner, queue and sync mark kept in the store belong to the account that left; if they
  // stayed, the next one would start from them.
  GUARDADO(eu, co_await store.remover(QStringLiteral("mcp_conta_dona")));
  GUARDADO(eu, co_await store.gravar(QStringLiteral("mcp_fila_sync"), Json::array()));
  GUARDADO(eu, co_await store.setLastSync(0));
  notifyListeners();
  // The text doubles as the failure flag, because the cleanup awaits and cannot run inside the
  // catch. An exception with an empty message becomes "?" so that it still counts as a failure.
  QString falhaDoConvidado;
  try {
    GUARDADO(eu, co_await comecarComoConvidado());
  } catch (const std::exception &e) {
    falhaDoConvidado = QString::fromUtf8(e.what());
    if (falhaDoConvidado.isEmpty()) falhaDoConvidado = QStringLiteral("?");
  }
  if (!eu) co_return;
  if (!falhaDoConvidado.isEmpty()) {
    console::escrever(QStringLiteral("conta"), QStringLiteral("sair: convidado nao entrou: ") + falhaDoConvidado);
    // Without a guest the state is none: no profile stays linked to the
    // account that left.
    QStringList ligados;
    // The ids are gathered first: removing profiles while walking the same list would break the
    // loop, and each wait lets other code change it.
    for (const ProviderProfile &p : providers)
      if (p.qbSync) ligados << p.id;
    for (const QString &id : ligados) {
      GUARDADO(eu, co_await removeProvider(id));
    }
    notifyListeners();
    co_return;
  }
  semEsperar([eu]() -> QCoro::Task<void> {
    if (eu) co_await eu->atualizarBandeja(true);
  }, QStringLiteral("uso"), QStringLiteral("bandeja: "));
}

// Makes dono the owner of the local data. An account that leaves has its data erased, a guest who
// becomes an account brings the conversations along, and everything open in memory is closed. An
// empty or unchanged owner does nothing.
QCoro::Task<void> AppState::_trocarDonoLocal(QString dono) {
  Guarda eu(this);
  // Trimmed and lowercased like the stored owner, so the same e-mail typed in capitals does not
  // erase anything as if it were another account.
  const QString novo = dono.trimmed().toLower();
  if (novo.isEmpty()) co_return;
  const QString velho = contaDasConversas();
  if (velho == novo) co_return;
  if (!velho.isEmpty() && !ehConvidado(velho)) {
    GUARDADO(eu, co_await _esquecerDadosDaConta());
  }
  // Adoption happens only from guest to account. From one account to another, or back to guest, no
  // conversation changes hands.
  if (ehConvidado(velho) && !ehConvidado(novo)) {
    GUARDADO(eu, const QList<Conversation> doConvidado = co_await db.listConversationsDaConta(velho));
    for (Conversation c : doConvidado) {
      c.conta = novo;
      // The remote id is dropped and the state set to local, so the conversation counts as not yet
      // uploaded under its new owner.
      c.remoteId.reset();
      c.syncState = QStringLiteral("local");
      GUARDADO(eu, co_await gravarConversa(c));
    }
    if (!doConvidado.isEmpty())
      console::escrever(QStringLiteral("conta"),
                        QString::number(doConvidado.size()) + QStringLiteral(" conversa(s) de convidado adotadas"));
    GUARDADO(eu, co_await db.transferirMemorias(velho, novo));
  }
  // Stored after the adoption: if a write fails halfway, the guest is still the owner and a new
  // attempt finds the conversations not yet moved.
  GUARDADO(eu, co_await store.setContaLocal(novo));
  // A retry of the former owner's sync would pull into the new one's.
  _esquecerNovaSync();
  syncFalhadas.clear();
  current.reset();
  messages.clear();
  QStringList abertas;
  // Ids are copied out first, since forgetting a session while walking the map could invalidate
  // the loop.
  for (const auto &[id, s] : _sessoes) abertas << id;
  for (const QString &id : abertas) _esquecerSessao(id);
  limparFilasDaMemoria();
  GUARDADO(eu, co_await store.remover(QStringLiteral("active_conversation")));
  GUARDADO(eu, co_await store.setLastSync(0));
  // Rows without an owner are taken over before the list is read again, so that the refresh can
  // already see them.
  GUARDADO(eu, co_await db.adotarSemDono(novo));
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  GUARDADO(eu, co_await contarMemorias());
  notifyListeners();
}

// Timers are cancelled before the queues are dropped, so none fires for work that is gone.
void AppState::limparFilasDaMemoria() {
  for (auto &[id, s] : _sessoes) _cancelarTemporizadoresDaSessao(*s);
  vizinhos.motor.esquecerFilas();
  retomadasPendentes.clear();
}

// Erases the leaving account's data, in three steps: ownerless SSH credentials are first assigned
// to it so that the erase covers them, then its terminals are closed, and the store is cleared
// last.
QCoro::Task<void> AppState::_esquecerDadosDaConta() {
  Guarda eu(this);
  // SSH credentials without an owner go with the account that leaves.
  QSet<QString> vistos;
  for (const ProjetoConhecido &p : vizinhos.projetos.projetosRecentes()) {
    if (p.ondeMora != OndeMora::ssh || p.host.isEmpty()) continue;
    const QString chave = p.usuario + u'@' + p.host;
    // Two projects on the same server with the same user share one credential, so user@host is
    // handled once.
    if (vistos.contains(chave)) continue;
    vistos << chave;
    GUARDADO(eu, co_await store.adotarCredenciaisSshSemDono(p.host, 22, p.usuario));
  }
  try {
    GUARDADO(eu, co_await vizinhos.terminais.fecharTerminais());
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("conta"),
                      QStringLiteral("terminal da conta anterior nao fechou limpo: ") + QString::fromUtf8(e.what()));
  }
  GUARDADO(eu, co_await store.apagarDadosDaConta());
}

// ---------------------------------------------------------------- device session

QCoro::Task<void> AppState::registrarAparelho(bool sincronizarAutomacoes) {
  // Tells the service this device is present, and repeats it. Without a linked profile or a loaded
  // account it does nothing, so the ticks after a sign-out are harmless.
  Guarda eu(this);
  const auto perfil = syncProvider();
  if (!perfil || !conta) co_return;
  GUARDADO(eu, const QString aparelho = co_await garantirIdAparelho());
  // Created once and before the request, so a first registration that fails is tried again 45
  // seconds later.
  if (!_timerAparelho) {
    _timerAparelho = _temporizacao(45s, true, [eu] {
      if (eu && !eu->encerrando) eu->registrarAparelho();
    });
  }
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
    QbSync cliente(perfil->baseUrl, chave, 20s);
    auto pedido = cliente.registrarSessao(aparelho, Json::object(), QSysInfo::machineHostName(), versaoDoApp());
    GUARDADO(eu, co_await pedido);
    // Reached only after the service has accepted the registration.
    _iniciarCanalExecutor();
    if (sincronizarAutomacoes) {
      GUARDADO(eu, co_await vizinhos.conta.sincronizarAutomacoes());
    }
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("sessao"), QStringLiteral("nao registrei: ") + QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------- usage and counters

std::optional<ProviderProfile> AppState::_perfilDoUso() {
  // The linked account comes first; the house profile is the fallback, which lets a guest see
  // usage too.
  if (auto p = syncProvider()) return p;
  return provedorDaCasa();
}

// Refreshes the tray and the usage label. The tray is shown at once without usage, then again with
// it if the service answers and the identity has not changed meanwhile.
QCoro::Task<void> AppState::atualizarBandeja(bool forcar) {
  Guarda eu(this);
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  // At most one unforced read every 120000 ms: 90 seconds after the last it returns, at 120
  // seconds it goes ahead. The time is stamped before the request, so failed attempts count as
  // well.
  if (!forcar && ultimaBandeja && agora - *ultimaBandeja < 120000) co_return;
  ultimaBandeja = agora;
  const auto perfil = _perfilDoUso();
  const std::optional<QString> contaAntes = conta ? std::optional<QString>(conta->id) : std::nullopt;
  const InformacoesDaBandeja semUso = montarInformacoesDaBandeja(
      conta.has_value(), conta ? conta->email : QString(), conta ? conta->name : QString(),
      conta ? conta->planLabel : QString());
  vizinhos.shell.mostrarNaBandeja(semUso);
  if (!perfil) {
    if (rotuloDeUso) {
      rotuloDeUso.reset();
      notifyListeners();
    }
    co_return;
  }
  GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
  // The key is part of the identity, so refusals are counted for this profile with this key, and
  // not carried over to a new one.
  const QString identidade =
      FreioDeRecusa::identidadeDe(perfil->id, perfil->baseUrl, perfil->qbSync, perfil->guestAccess, chave);
  if (!freioDoUso.podeTentar(identidade, QDateTime::currentDateTimeUtc())) co_return;
  Json resposta;
  try {
    QbSync cliente(perfil->baseUrl, chave, 20s);
    GUARDADO(eu, resposta = co_await cliente.uso());
    freioDoUso.registrar(identidade, QDateTime::currentDateTimeUtc());
  } catch (const LlmException &e) {
    if (!eu) co_return;
    freioDoUso.registrar(identidade, QDateTime::currentDateTimeUtc(), &e);
    if (freioDoUso.recusas() > 2)
      console::escrever(QStringLiteral("uso"), QStringLiteral("chave recusada seguidamente; consulta pausada"));
    co_return;
  } catch (const std::exception &) {
    // A failure that is not an LlmException says nothing about the key, so it is not recorded as a
    // refusal, and the label keeps its last value.
    co_return;
  }
  // A missing or malformed block becomes an empty object, whose counts read as 0; a limit of 0 is
  // then shown as no limit.
  const Json hoje = resposta.is_object() && resposta.contains("hoje") && resposta["hoje"].is_object()
                        ? resposta["hoje"]
                        : Json::object();
  const std::optional<qint64> usado = json::comoInteiro(hoje.value("tokens", Json(0)));
  const std::optional<qint64> limite = json::comoInteiro(hoje.value("limite_tokens", Json(0)));
  // A count that is not a number is no usage.
  if (!usado || !limite) co_return;
  const bool ilimitado = resposta.is_object() && resposta.value("ilimitado", Json(false)) == Json(true);
  const std::optional<QString> contaAgora = conta ? std::optional<QString>(conta->id) : std::nullopt;
  const auto perfilAgora = _perfilDoUso();
  // The account or profile changed while waiting: this usage belongs to the former one and must
  // not be shown.
  if (contaAgora != contaAntes || !perfilAgora || perfilAgora->id != perfil->id ||
      perfilAgora->qbSync != perfil->qbSync || perfilAgora->guestAccess != perfil->guestAccess)
    co_return;
  if (ilimitado || *limite <= 0) {
    rotuloDeUso = traduzir("sem limite");
  } else {
    // 2500 used of 10000 leaves 75%. Going over, 12000 of 10000, gives -20, which is held at 0.
    const double resta = 100.0 - double(*usado) * 100.0 / double(*limite);
    const int pct = int(std::lround(std::clamp(resta, 0.0, 100.0)));
    rotuloDeUso = QString::number(pct) + QStringLiteral("% ") + traduzir("restante");
  }
  notifyListeners();
  vizinhos.shell.mostrarNaBandeja(montarInformacoesDaBandeja(conta.has_value(), conta ? conta->email : QString(),
                                                             conta ? conta->name : QString(),
                                                             conta ? conta->planLabel : QString(), true, ilimitado,
                                                             *usado, *limite));
}

namespace {
// Whose inbox an answer is: the profile it was read under.
QString donoDosAvisos(const ProviderProfile &p) { return p.id + QLatin1Char('\n') + p.baseUrl; }
} // namespace

// Gives the kept notices only under the profile they were read with; after a change of profile the
// pointer is null.
std::shared_ptr<const Json> AppState::avisosGuardados() {
  const auto perfil = syncProvider();
  if (!perfil || !_avisos || donoDosAvisos(*perfil) != _donoDosAvisos) return {};
  return _avisos;
}

std::shared_ptr<const Json> AppState::guardarAvisos(quint64 leitura, const ProviderProfile &perfil,
                                                    std::shared_ptr<const Json> resposta) {
  // Reads may end out of order. If read 5 is already kept, a late read 4 is returned to its caller
  // but does not replace it.
  if (leitura <= _leituraGuardada || !resposta) return resposta;
  _leituraGuardada = leitura;
  const QString dono = donoDosAvisos(perfil);
  // The same answer read again: the screen's rows and this keep one copy.
  if (!(_avisos && dono == _donoDosAvisos && *_avisos == *resposta)) _avisos = std::move(resposta);
  _donoDosAvisos = dono;
  return _avisos;
}

void AppState::esquecerAvisos() {
  // Also moves the mark past the reads already numbered: with the counter at 7 both become 8, and
  // an answer numbered 7 is not kept.
  _avisos.reset();
  _donoDosAvisos.clear();
  // A read still out belongs to the account that left.
  _leituraGuardada = ++_leiturasDosAvisos;
}

QCoro::Task<void> AppState::atualizarNaoLidas() {
  Guarda eu(this);
  const auto perfil = syncProvider();
  if (!perfil) {
    naoLidas = 0;
    esquecerAvisos();
    co_return;
  }
  // The number is taken before any wait, so the order in which reads start, not end, decides which
  // answer is kept.
  const quint64 leitura = novaLeituraDosAvisos();
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
    QbSync cliente(perfil->baseUrl, chave, 20s);
    GUARDADO(eu, Json lido = co_await cliente.inbox());
    const auto r = std::make_shared<const Json>(std::move(lido));
    guardarAvisos(leitura, *perfil, r);
    // A missing field counts as 0, while a value that is not a number leaves the former count as
    // it was.
    const std::optional<qint64> n = r->is_object() && r->contains("nao_lidas") ? json::comoInteiro(r->at("nao_lidas"))
                                                                              : std::optional<qint64>(0);
    if (!n) co_return;
    // A negative count is none.
    naoLidas = int(std::clamp<qint64>(*n, 0, 1000000));
    notifyListeners();
  } catch (const std::exception &) {
  }
}

// Two signs of lost contact: the live channel is wanted and linked but down, or a network failure
// was noted less than two minutes ago. The second expires by itself.
bool AppState::semContato() {
  if (store.tempoReal() && syncProvider() && !tempoRealConectado) return true;
  return ultimaFalhaDeRede && QDateTime::currentMSecsSinceEpoch() - *ultimaFalhaDeRede < 120000;
}

void AppState::marcarFalhaDeRede() {
  ultimaFalhaDeRede = QDateTime::currentMSecsSinceEpoch();
  notifyListeners();
}

void AppState::marcarRedeOk() {
  // Returns when there was no failure to clear, so repeated successes do not redraw the screens.
  if (!ultimaFalhaDeRede) return;
  ultimaFalhaDeRede.reset();
  notifyListeners();
}

// Counting is best effort: without a linked account, or on failure, nothing is reported to the
// person.
QCoro::Task<void> AppState::contarUsoDeRecurso() {
  Guarda eu(this);
  const auto perfil = syncProvider();
  if (!perfil) co_return;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
    QbSync cliente(perfil->baseUrl, chave, 20s);
    GUARDADO(eu, co_await cliente.registrarUsoDeRecurso(QStringLiteral("comando_salvo")));
  } catch (const std::exception &) {
  }
}
