/*
 * Reconciles this computer's MCP servers and automations with the account, and connects the house
 * server and cloud. An MCP round first sends the queue of local changes and only then replaces the
 * local list with the account's, so pending edits are not overwritten. The store holds the queue
 * and the account the list belongs to, so an interrupted round can be resumed. Flags keep one MCP
 * round and one automation round in flight at a time; each is set before the first await.
 */
#include "core/extensoes/sincronia_da_conta.h"

#include "core/extensoes/automacoes.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "data/base/console.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "llm/llm_exception.h"
#include "sync/enderecos.h"
#include "sync/qb_sync.h"

#include <QDateTime>

namespace {

const QString kMalFormada = QStringLiteral("A lista de MCPs da conta veio num formato inesperado.");

// Revision 0 stands for a collection that does not carry a usable one; each write sends the
// revision last seen.
qint64 revisaoDe(const Json &colecao) {
  if (!colecao.is_object()) return 0;
  const auto r = colecao.find("revision");
  if (r == colecao.end() || !r->is_number_integer()) return 0;
  return r->get<qint64>();
}

// A missing or null list counts as empty, while any other shape throws and so stops the round
// before the local list is replaced. The reference points into the argument or the static array,
// so the collection must outlive its use.
const Json &dadosDe(const Json &colecao) {
  static const Json vazia = Json::array();
  if (!colecao.is_object()) throw LlmException(kMalFormada);
  const auto d = colecao.find("data");
  if (d == colecao.end() || d->is_null()) return vazia;
  if (!d->is_array()) throw LlmException(kMalFormada);
  return *d;
}

QString textoDe(const Json &j, const char *chave) {
  if (!j.is_object()) return {};
  const auto v = j.find(chave);
  if (v == j.end() || v->is_null()) return {};
  return v->is_string() ? json::qs(v->get<std::string>()) : json::qtexto(*v);
}

qint64 idDe(const Json &e) {
  if (!e.is_object()) return 0;
  const auto v = e.find("id");
  return v != e.end() && v->is_number_integer() ? v->get<qint64>() : 0;
}

// HTTP 409 means the collection changed since the revision sent; it is the one failure the round
// answers by reading again.
bool conflito(const LlmException &e) { return e.status == 409; }

// Runs a task without waiting for it. The inner coroutine takes the task as a parameter, so its
// own frame keeps it alive after this function returns.
void soltar(QCoro::Task<void> t) {
  [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(t));
}

} // namespace

SincroniaDaConta::SincroniaDaConta(Store &store, Mcp &mcp, Automacoes &automacoes,
                                   CatalogoExecutoresExternos &executores)
    : _store(store), _mcp(mcp), _automacoes(automacoes), _executores(executores) {
  // Microseconds in unit but only milliseconds in resolution: calls within one millisecond return
  // the same number, so code that makes ids from it must step past the last one.
  agoraUs = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
  enderecoDaCasa = [](QString) { return EnderecosDoServico::ferramentasDaCasa(); };
}

std::optional<Json> SincroniaDaConta::servidorDaConta(const Json &j) {
  if (!j.is_object()) throw LlmException(kMalFormada);
  Json s = j;
  QString slug = textoDe(s, "slug").trimmed();
  if (slug.isEmpty()) slug = slugDeNome(textoDe(s, "nome"));
  // No slug and the house slug are both dropped, but only the first is logged: the house server is
  // set up by ligarServidorDaCasa, so an account entry may not stand in for it.
  if (slug.isEmpty() || slug == kSlugDaCasa) {
    if (slug.isEmpty()) console::escrever(QStringLiteral("mcp"), QStringLiteral("servidor da conta sem slug ignorado"));
    return std::nullopt;
  }
  s["slug"] = json::u8(slug);
  if (!textoDe(s, "comando").isEmpty()) {
    // What runs on this computer is chosen here, never by the account.
    s.erase("comando");
    s["tipo_execucao"] = "processo_local";
    s["referencia_local"] = true;
    console::escrever(QStringLiteral("mcp"),
                      QStringLiteral("o servidor ") + slug + QStringLiteral(" da conta trazia um comando: fica só como referência"));
  }
  return s;
}

void SincroniaDaConta::recusarPorFilaCheia(QString frase) {
  erroDosMcps = std::move(frase);
  notificar();
}

QCoro::Task<void> SincroniaDaConta::sincronizarMcps() {
  if (sincronizandoMcps) co_return;
  // Set before the first await, since another call can enter while this one is suspended and must
  // find it taken.
  sincronizandoMcps = true;
  auto leitura = acesso();
  const std::optional<AcessoDaConta> a = co_await leitura;
  if (!a || a->contaId.isEmpty()) {
    sincronizandoMcps = false;
    co_return;
  }
  erroDosMcps.clear();
  notificar();
  bool denovo = false;
  try {
    auto rodada = _rodarMcps(*a);
    denovo = co_await rodada;
  } catch (const std::exception &e) {
    erroDosMcps = paraTela(QString::fromUtf8(e.what()));
    denovo = false;
  }
  sincronizandoMcps = false;
  notificar();
  // Must follow the clearing of the flag, or the new call would return at once. A failed round
  // sets denovo to false, so errors do not cause an endless chain of retries.
  if (denovo) soltar(sincronizarMcps());
}

QCoro::Task<bool> SincroniaDaConta::_rodarMcps(AcessoDaConta a) {
  const QString dona = _store.mcpContaDona();
  const bool trocou = !dona.isEmpty() && dona != a.contaId;
  // Another account signed in: the former account's servers and queued changes are cleared before
  // anything is sent, so they do not end up in the new one. An empty owner is a first link, not a
  // switch, and takes the merge below.
  if (trocou) {
    auto esvaziar = _mcp.substituirRemotosDaConta({}, false);
    co_await esvaziar;
    auto fila = _store.setFilaSyncMcp({});
    co_await fila;
  }
  QbSync qb(a.baseUrl, a.chave, prazo);
  auto leitura = qb.mcps();
  Json atual = co_await leitura;

  // First link: servers that exist only here are queued for the account, as the replacement at the
  // end of the round would otherwise drop them. Slugs already in the account or in the queue are
  // skipped, so repeating an interrupted first round does not queue them twice. Servers with a
  // command are left out.
  if (dona.isEmpty()) {
    QSet<QString> jaLa;
    for (const Json &s : dadosDe(atual)) jaLa.insert(textoDe(s, "slug"));
    QList<Json> fila = _store.filaSyncMcp();
    for (const Json &e : std::as_const(fila)) jaLa.insert(textoDe(e, "slug"));
    qint64 ultimo = 0;
    for (const Json &e : std::as_const(fila)) ultimo = std::max(ultimo, idDe(e));
    bool mudou = false;
    for (const ServidorMcp &s : _mcp.externos()) {
      // With the last id at 1000 and the clock also at 1000, the entry gets 1001; a clock that
      // went backwards still gives a rising id.
      if (s.local() || jaLa.contains(s.slug())) continue;
      // Ids name entries: two queued in one microsecond must still differ.
      ultimo = std::max(ultimo + 1, agoraUs());
      Json e = Json::object();
      e["id"] = ultimo;
      e["operacao"] = "salvar";
      e["slug"] = json::u8(s.slug());
      e["servidor"] = s.paraSincronia(_store.idAparelho());
      fila << e;
      jaLa.insert(s.slug());
      mudou = true;
    }
    if (mudou) {
      auto gravar = _store.setFilaSyncMcp(fila);
      co_await gravar;
    }
  }

  for (int n = 0; n < kEntradasPorRodada; ++n) {
    // Read anew on each pass, since changes may be queued while a write is awaited. The round
    // takes a bounded number of entries and leaves the rest to the next one.
    QList<Json> fila = _store.filaSyncMcp();
    if (fila.isEmpty()) break;
    const Json entrada = fila.first();
    const qint64 id = idDe(entrada);
    const QString slug = textoDe(entrada, "slug");
    // An entry without a slug names no server and could never be sent; left at the head it would
    // block all those behind it.
    if (slug.isEmpty()) {
      fila.removeFirst();
      auto gravar = _store.setFilaSyncMcp(fila);
      co_await gravar;
      continue;
    }
    const bool apagar = textoDe(entrada, "operacao") == u"apagar";
    Json corpo = entrada.is_object() && entrada.contains("servidor") && entrada["servidor"].is_object()
                     ? entrada["servidor"]
                     : Json::object();
    // Only the flag travels; the token stays in this computer's vault.
    if (corpo.contains("token")) {
      corpo.erase("token");
      corpo["token_no_cofre"] = true;
    }
    bool repetida = false;
    for (;;) {
      // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
      // the new read happens after it.
      bool reler = false;
      try {
        if (apagar) {
          auto escrita = qb.apagarMcp(slug, revisaoDe(atual));
          atual = co_await escrita;
        } else {
          auto escrita = qb.salvarMcp(slug, corpo, revisaoDe(atual));
          atual = co_await escrita;
        }
      } catch (const LlmException &e) {
        // One retry per entry, with the fresh revision. A second conflict or any other error
        // leaves the round with the entry still queued, so the change is not lost.
        if (!conflito(e) || repetida) throw;
        reler = true;
      }
      if (!reler) break;
      repetida = true;
      auto releitura = qb.mcps();
      atual = co_await releitura;
    }
    // The queue is read again and the entry removed by id, because it may have changed during the
    // write. Writing back the copy taken before it would lose whatever was queued meanwhile.
    QList<Json> restante = _store.filaSyncMcp();
    restante.erase(std::remove_if(restante.begin(), restante.end(), [&](const Json &e) { return idDe(e) == id; }),
                   restante.end());
    auto gravar = _store.setFilaSyncMcp(restante);
    co_await gravar;
  }
  // Replacing the list now would undo changes the account has not received, so the round stops
  // here and asks for another.
  if (!_store.filaSyncMcp().isEmpty()) co_return true;

  QList<ServidorMcp> daConta;
  for (const Json &j : dadosDe(atual)) {
    const std::optional<Json> s = servidorDaConta(j);
    if (s) daConta << ServidorMcp::fromJson(*s);
  }
  // The house server is kept unless the account changed, in which case it carries the former
  // account's key.
  auto troca = _mcp.substituirRemotosDaConta(daConta, !trocou);
  co_await troca;
  auto casa = ligarServidorDaCasa(false);
  co_await casa;
  // Recorded last: if an earlier step throws, the next round still sees a first link or a switch
  // and does that work again.
  auto dona2 = _store.setMcpContaDona(a.contaId);
  co_await dona2;
  // True when something was queued during the replacement or the house connection, which leads to
  // one more round.
  co_return !_store.filaSyncMcp().isEmpty();
}

QCoro::Task<void> SincroniaDaConta::ligarServidorDaCasa(bool forcarCatalogo) {
  auto leitura = acesso();
  const std::optional<AcessoDaConta> a = co_await leitura;
  if (!a) co_return;
  const QString url = enderecoDaCasa(a->baseUrl);
  // The account key goes only to the house endpoint, over https or to this
  // computer.
  const std::optional<QString> foraDaRegra = EnderecosDoServico::recusa(url);
  if (foraDaRegra) {
    console::escrever(QStringLiteral("mcp"), QStringLiteral("servidor da casa recusado: ") + *foraDaRegra);
    co_return;
  }
  // The key is the account's: it goes to the account's own origin only.
  const QUrl daCasa(url);
  // Default ports are filled in before comparing, so an https address with port 443 written out
  // matches one without a port.
  const QUrl daConta(a->baseUrl);
  if (daCasa.scheme() != daConta.scheme() || daCasa.host() != daConta.host() ||
      daCasa.port(daCasa.scheme() == u"https" ? 443 : 80) != daConta.port(daConta.scheme() == u"https" ? 443 : 80)) {
    console::escrever(QStringLiteral("mcp"), QStringLiteral("servidor da casa fora da origem da conta; não ligado"));
    co_return;
  }
  const std::optional<ServidorMcp> existente = _mcp.porSlug(kSlugDaCasa);
  // Same key and address: the record is kept. It is switched on if it was off, and reconnected on
  // request only if it was already on. Any difference falls through to removal and a new record,
  // so a changed key replaces the old one.
  if (existente && existente->token == a->chave && existente->url == url) {
    if (!existente->ligado) {
      auto ligar = _mcp.alternar(*existente, true);
      co_await ligar;
    } else if (forcarCatalogo) {
      auto conectar = _mcp.conectar(*existente);
      co_await conectar;
    }
    co_return;
  }
  if (existente) {
    // A vault that cannot forget a token it never held does not keep the
    // old key's server: it is gone from the list either way.
    try {
      auto remover = _mcp.remover(*existente);
      co_await remover;
    } catch (const CofreIndisponivel &e) {
      console::escrever(QStringLiteral("mcp"), QStringLiteral("servidor da casa: ") + QString::fromUtf8(e.what()));
    }
  }
  auto oferecida = _store.setCasaJaOferecida();
  co_await oferecida;
  ServidorMcp s;
  s.nome = QStringLiteral("Vexora Casa");
  s.url = url;
  s.token = a->chave;
  s.timeoutFerramentaSegundos = 300;
  auto adicao = _mcp.adicionar(s);
  const std::optional<QString> recusa = co_await adicao;
  if (recusa) console::escrever(QStringLiteral("mcp"), QStringLiteral("servidor da casa: ") + *recusa);
}

// Sends the local automations, applies the answer, then runs the ids it hands back one after
// another. Reading the access inside the try means a failure there also reaches the line that
// clears the flag; errors are only logged.
QCoro::Task<void> SincroniaDaConta::sincronizarAutomacoes() {
  if (sincronizandoAutomacoes) co_return;
  sincronizandoAutomacoes = true;
  try {
    auto leitura = acesso();
    const std::optional<AcessoDaConta> a = co_await leitura;
    const QString aparelho = _store.idAparelho();
    if (a && !aparelho.isEmpty()) {
      QbSync qb(a->baseUrl, a->chave, prazo);
      Json lista = Json::array();
      for (const Json &j : _automacoes.paraSincronia()) lista.push_back(j);
      auto troca = qb.sincronizarAutomacoes(aparelho, lista);
      const Json r = co_await troca;
      QList<Json> recebidas;
      if (r.is_object() && r.contains("data") && r["data"].is_array())
        for (const Json &j : r["data"]) recebidas << j;
      auto aplicar = _automacoes.aplicarSincronia(recebidas, aparelho);
      const QStringList agora = co_await aplicar;
      for (const QString &id : agora) {
        auto execucao = _automacoes.executarAgora(id);
        co_await execucao;
      }
      // Running them may have changed their records, so the list is sent a second time. The answer
      // to this one is not applied, which keeps one call from starting further runs.
      if (!agora.isEmpty()) {
        Json denovo = Json::array();
        for (const Json &j : _automacoes.paraSincronia()) denovo.push_back(j);
        auto confirmacao = qb.sincronizarAutomacoes(aparelho, denovo);
        co_await confirmacao;
      }
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("automacoes"), QStringLiteral("sincronia adiada: ") + QString::fromUtf8(e.what()));
  }
  sincronizandoAutomacoes = false;
}

QCoro::Task<ResultadoDaNuvem> SincroniaDaConta::conectarNuvemDaCasa() {
  auto leitura = acesso();
  const std::optional<AcessoDaConta> a = co_await leitura;
  if (!a) co_return ResultadoDaNuvem{traduzir(QStringLiteral("Entre na sua conta Vexora.")), false};
  try {
    QbSync qb(a->baseUrl, a->chave, prazo);
    auto pedido = qb.nuvemDaCasa();
    const Json r = co_await pedido;
    const QString base = textoDe(r, "base_url").trimmed();
    const QString token = textoDe(r, "token").trimmed();
    if (base.isEmpty() || token.isEmpty())
      co_return ResultadoDaNuvem{traduzir(QStringLiteral("A nuvem não respondeu com um endereço.")), false};
    // The address passes the executors' check before the token is kept.
    ConfiguracaoExecutorExterno c;
    c.id = CatalogoExecutoresExternos::kNuvemDaCasa;
    c.name = QStringLiteral("Nuvem Quimbo");
    c.endpoint = QUrl(base);
    // Throws on an address it does not accept; the outer catch then returns the message before the
    // token or the executor is stored.
    c.validar();
    auto guardar = _store.writeKey(CatalogoExecutoresExternos::kNuvemDaCasa, token);
    co_await guardar;
    auto registro = _executores.registrarNuvemDaCasa(QUrl(base));
    co_await registro;
    // The usage record is optional: the connection is already stored by now, so a failure here
    // must not turn the result into an error.
    try {
      auto uso = qb.registrarUsoDeRecurso(QStringLiteral("nuvem_conectada_app"));
      co_await uso;
    } catch (const std::exception &) {
    }
    co_return ResultadoDaNuvem{QString(), true};
  } catch (const std::exception &e) {
    co_return ResultadoDaNuvem{QString::fromUtf8(e.what()), false};
  }
}
