/*
 * Sends the team space's requests with the signed-in account's key and builds the addresses that
 * key may be sent to. `credencial` finds the base address and key, and `pedir` and `pedirBytes`
 * wait for it before sending; `buscarComChave` takes a credential from its caller and checks the
 * address itself. The cached credential and the shared HTTP client are statics without a lock, and
 * `esquecer` drops both. After that, the next request reads the key again and makes a new client.
 */
#include "equipe/equipe_api.h"

#include "core/conversa/app_state.h"
#include "data/base/erros.h"
#include "llm/http.h"

#include <memory>

using namespace std::chrono;

namespace {

// A key together with the account and base address it was read for, so that a change of either can
// be noticed.
struct Cache {
  QString baseUrl, chave, conta;
};
std::optional<Cache> &cache() {
  static std::optional<Cache> c;
  return c;
}
// Held by every request under way, so that `esquecer` never pulls it from under one.
std::shared_ptr<QNetworkAccessManager> &cliente() {
  static std::shared_ptr<QNetworkAccessManager> c;
  return c;
}

// Made on demand. After `esquecer` a new client is created here, while requests still running keep
// the old one alive through their own pointers.
std::shared_ptr<QNetworkAccessManager> clienteCompartilhado() {
  if (!cliente()) {
    ClienteHttp novo = newClient();
    cliente() = std::shared_ptr<QNetworkAccessManager>(novo.release(), ApagarDepois{});
  }
  return cliente();
}

AppState &oEstado() {
  AppState *e = EquipeApi::estado();
  return e ? *e : AppState::instance();
}

// Paths appended to a base begin with "/", so " a/b// " becomes "a/b" to keep the slash from
// doubling.
QString semBarrasNoFim(QString s) {
  s = s.trimmed();
  while (s.endsWith(u'/')) s.chop(1);
  return s;
}

// Scheme and host ignore case. A port left out reads as -1, so an address without a port and one
// spelling out the scheme's default port count as different origins.
bool mesmaOrigem(const QUrl &a, const QUrl &b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

} // namespace

AppState *&EquipeApi::estado() {
  static AppState *e = nullptr;
  return e;
}

std::optional<QString> EquipeApi::contaId() {
  const AppState &e = oEstado();
  if (!e.conta) return std::nullopt;
  return e.conta->id;
}

// An empty `conta` stands for nobody signed in. The account is read before the wait, so the cache
// entry carries the account that asked even if another signs in meanwhile.
QCoro::Task<std::optional<CredencialDaEquipe>> EquipeApi::credencial() {
  const QString conta = contaId().value_or(QString());
  const std::optional<ProviderProfile> p = oEstado().syncProvider();
  if (!p) co_return std::nullopt;
  const std::optional<Cache> guardado = cache();
  if (guardado && guardado->conta == conta && guardado->baseUrl == p->baseUrl)
    co_return CredencialDaEquipe{guardado->baseUrl, guardado->chave};
  auto leitura = oEstado().keyOf(p->id);
  const QString chave = co_await leitura;
  // An empty key is not cached, so the next call looks it up again.
  if (chave.isEmpty()) co_return std::nullopt;
  cache() = Cache{p->baseUrl, chave, conta};
  co_return CredencialDaEquipe{p->baseUrl, chave};
}

// Compares only the account; the address returned is the one the key was cached with.
std::optional<CredencialDaEquipe> EquipeApi::credencialEmCache() {
  const auto &c = cache();
  if (!c || c->conta != contaId().value_or(QString())) return std::nullopt;
  return CredencialDaEquipe{c->baseUrl, c->chave};
}

// Releases only the references held here, so a request under way finishes on its client.
void EquipeApi::esquecer() {
  cache().reset();
  cliente().reset();
}

QCoro::Task<Json> EquipeApi::pedir(QByteArray metodo, QString caminho, OpcoesDaEquipe opcoes) {
  auto busca = credencial();
  const std::optional<CredencialDaEquipe> c = co_await busca;
  // Thrown before a connection is chosen, so nothing is sent without a credential.
  if (!c) throw ErroDeEstado(kSemConta);
  // A change goes on a connection of its own, which never sends it twice
  // (the shared client resends a request whose connection dropped unanswered).
  const std::shared_ptr<QNetworkAccessManager> compartilhado =
      opcoes.cliente ? opcoes.cliente : metodo == "GET" ? clienteCompartilhado() : nullptr;
  // `sync` gets a raw pointer, so `compartilhado` has to stay in this frame until the answer
  // arrives. It is null for a change whose caller gave no client.
  QbSync sync(c->baseUrl, c->chave, opcoes.prazo.value_or(kPrazo), compartilhado.get());
  auto pedido = sync.equipe(std::move(metodo), std::move(caminho), std::move(opcoes.corpo), std::move(opcoes.query));
  Json resposta = co_await pedido;
  co_return resposta;
}

QCoro::Task<QByteArray> EquipeApi::pedirBytes(QString caminho, OpcoesDaEquipe opcoes, qint64 teto) {
  auto busca = credencial();
  const std::optional<CredencialDaEquipe> c = co_await busca;
  if (!c) throw ErroDeEstado(kSemConta);
  // This is a GET, so the shared client serves whenever the caller brings none.
  const std::shared_ptr<QNetworkAccessManager> cliente = opcoes.cliente ? opcoes.cliente : clienteCompartilhado();
  const milliseconds prazo = opcoes.prazo.value_or(kPrazo);
  QbSync sync(c->baseUrl, c->chave, prazo, cliente.get());
  PedidoHttp p;
  p.url = sync._url(QStringLiteral("/equipe") + caminho, opcoes.query);
  // Checked before the headers are built and the request leaves.
  conferirDestino(p.url);
  p.cabecalhos = sync._headers();
  auto troca = trocarHttp(std::move(p), prazo, teto, QbSync::kDemorou, cliente.get());
  const TrocaHttp r = co_await troca;
  if (r.status >= 400) {
    // A body beginning with "<" is a markup page rather than the service's own error, so its text
    // is dropped: a 502 with "<html>" becomes a 502 with an empty body.
    const QByteArray corpo = r.corpo.trimmed().startsWith('<') ? QByteArray() : r.corpo;
    throw LlmException::http(r.status, QString::fromUtf8(corpo));
  }
  co_return r.corpo;
}

QUrl EquipeApi::enderecoDoAnexo(const QString &baseUrl, const QString &salaId, const QString &anexoId) {
  QString sala;
  try {
    // `segmento` throws for an id that cannot stand as one path segment; the caller gets an empty
    // address instead of the exception.
    sala = QbSync::segmento(salaId);
  } catch (const LlmException &) {
    return {};
  }
  QUrl u(semBarrasNoFim(baseUrl) + QStringLiteral("/qb/equipe/sala/") + sala + QStringLiteral("/anexo"));
  // Encoding keeps the id a single value: "a&b" goes as "a%26b" and does not start a second
  // parameter.
  u.setQuery(QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(anexoId)), QUrl::StrictMode);
  return u;
}

QUrl EquipeApi::enderecoNoServico(const QString &baseUrl, const QString &caminho) {
  // Appended as text, "@outro/x" or ".outro/x" would name another host.
  if (!caminho.startsWith(u'/') || caminho.contains(u'\\')) return {};
  const QUrl base(semBarrasNoFim(baseUrl));
  if (!base.isValid() || base.host().isEmpty()) return {};
  // Scheme, host and port come from the base alone, and `caminho` enters only through `setPath`.
  // With a base path of "/v1", "/foto/1" gives "/v1/foto/1".
  QUrl u;
  u.setScheme(base.scheme());
  u.setHost(base.host());
  u.setPort(base.port());
  u.setPath(base.path(QUrl::FullyEncoded) + caminho, QUrl::TolerantMode);
  // The finished address is checked again, so a result off the base's origin, or one the key may
  // not go to, comes back empty.
  if (!u.isValid() || !mesmaOrigem(u, base) || !chavePodeIrPara(u)) return {};
  return u;
}

QCoro::Task<QByteArray> EquipeApi::buscarComChave(CredencialDaEquipe credencial, QUrl url, qint64 teto,
                                                  milliseconds prazo) {
  // Both checks come before the header with the key is built, so a foreign address fails without a
  // request.
  const QUrl base(semBarrasNoFim(credencial.baseUrl));
  if (!mesmaOrigem(url, base) || !chavePodeIrPara(url))
    throw LlmException(QStringLiteral("Endereço fora do serviço."));
  // Held in this frame until the body has been read, since the answer still depends on the client
  // after its headers arrive.
  const std::shared_ptr<QNetworkAccessManager> compartilhado = clienteCompartilhado();
  PedidoHttp p;
  p.url = url;
  p.cabecalhos = {cabecalho("Authorization", "Bearer " + credencial.chave.toUtf8())};
  // The client follows only same-origin redirects.
  auto envio = sendOrThrow(*compartilhado, std::move(p), {}, prazo);
  const std::unique_ptr<RespostaHttp> r = co_await envio;
  // Anything but 200 is a failure, other 2xx codes included; the status travels with the
  // exception.
  if (r->status() != 200) throw LlmException(QStringLiteral("Imagem indisponível."), r->status());
  auto leitura = r->lerTudo(prazo, teto);
  QByteArray corpo = co_await leitura;
  co_return corpo;
}
