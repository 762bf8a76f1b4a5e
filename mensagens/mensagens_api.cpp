/*
 * Carries the messenger's traffic to the server: works out a credential from the account hooks,
 * then sends one request with it. `pedir` exchanges JSON and `baixarMidia` streams the bytes of
 * one file; both begin at `credencial` and throw ErroDeEstado when it gives none. The cached
 * credential and the shared client are statics of the process, and `esquecer` drops them together.
 * The two functions at the end turn whatever was thrown into a sentence to show.
 */
#include "mensagens/mensagens_api.h"

#include "data/base/erros.h"
#include "data/base/traducao.h"
#include "llm/http.h"
#include "llm/llm_exception.h"

#include <memory>

using namespace std::chrono;

namespace {

// An entry is used only while both `conta` and `baseUrl` still match the hooks, so a change of
// either leads to a new read of the key.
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
std::shared_ptr<QNetworkAccessManager> clienteCompartilhado() {
  if (!cliente()) {
    ClienteHttp novo = newClient();
    cliente() = std::shared_ptr<QNetworkAccessManager>(novo.release(), ApagarDepois{});
  }
  return cliente();
}

// Lets a path that starts with "/" be appended without doubling the slash: "host/api// " becomes
// "host/api".
QString semBarrasNoFim(QString s) {
  s = s.trimmed();
  while (s.endsWith(u'/')) s.chop(1);
  return s;
}

} // namespace

GanchosDoMensageiro &MensagensApi::ganchos() {
  static GanchosDoMensageiro g;
  return g;
}

QString MensagensApi::caminhoDaConta(const QString &contaId) {
  return QStringLiteral("/conta/") + QbSync::segmento(contaId);
}

QCoro::Task<std::optional<CredencialDeMensagens>> MensagensApi::credencial() {
  const GanchosDoMensageiro &g = ganchos();
  const std::optional<QString> conta = g.minhaConta ? g.minhaConta() : std::nullopt;
  const std::optional<GanchosDoMensageiro::Provedor> p = g.provedor ? g.provedor() : std::nullopt;
  if (!conta || !p || !g.chaveDe) co_return std::nullopt;
  const std::optional<Cache> guardado = cache();
  if (guardado && guardado->conta == *conta && guardado->baseUrl == p->baseUrl)
    co_return CredencialDeMensagens{guardado->baseUrl, guardado->chave};
  auto leitura = g.chaveDe(p->id);
  const QString chave = co_await leitura;
  // An empty key is not cached, so one saved later is found by the next request.
  if (chave.isEmpty()) co_return std::nullopt;
  // The entry carries the account read before the wait. If the account changed meanwhile, the
  // comparison above rejects it on the next call.
  cache() = Cache{p->baseUrl, chave, *conta};
  co_return CredencialDeMensagens{p->baseUrl, chave};
}

void MensagensApi::esquecer() {
  cache().reset();
  cliente().reset();
}

QCoro::Task<Json> MensagensApi::pedir(QByteArray metodo, QString caminho, OpcoesDeMensagens opcoes) {
  auto busca = credencial();
  const std::optional<CredencialDeMensagens> c = co_await busca;
  if (!c) throw ErroDeEstado(traducao::traduzir(QStringLiteral("Entre na sua conta Vexora para usar Mensagens.")));
  // A change goes on a connection of its own, which never sends it twice
  // (the shared client resends a request whose connection dropped unanswered).
  const std::shared_ptr<QNetworkAccessManager> compartilhado = metodo == "GET" ? clienteCompartilhado() : nullptr;
  // `sync` gets only a raw pointer; `compartilhado` stays in this coroutine's frame and keeps the
  // client alive until the answer comes.
  QbSync sync(c->baseUrl, c->chave, opcoes.prazo.value_or(kPrazo), compartilhado.get());
  // Text already written wins: on this branch `corpo` and `query` are not read.
  if (opcoes.corpoEscrito) {
    QByteArray corpo = std::move(*opcoes.corpoEscrito);
    opcoes.corpoEscrito.reset();
    auto envio = sync.mensagensComCorpoEscrito(std::move(metodo), std::move(caminho), std::move(corpo));
    Json resposta = co_await envio;
    co_return resposta;
  }
  auto pedido = sync.mensagens(std::move(metodo), std::move(caminho), std::move(opcoes.corpo), std::move(opcoes.query));
  Json resposta = co_await pedido;
  co_return resposta;
}

QCoro::Task<QByteArray> MensagensApi::baixarMidia(QString contaId, QString midiaId) {
  auto busca = credencial();
  const std::optional<CredencialDeMensagens> c = co_await busca;
  if (!c) throw ErroDeEstado(traducao::traduzir(QStringLiteral("Entre na sua conta Vexora.")));
  QUrl url(semBarrasNoFim(c->baseUrl) + QStringLiteral("/qb/mensagens") + caminhoDaConta(contaId) +
           QStringLiteral("/midia"));
  // The id is encoded by hand and taken strictly as given, so "a+b/c" travels as "a%2Bb%2Fc" and
  // remains a single value.
  url.setQuery(QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(midiaId)), QUrl::StrictMode);
  // Runs before the key is put in a header; a throw here ends the download with nothing sent.
  conferirDestino(url);
  PedidoHttp p;
  p.url = url;
  p.cabecalhos = {cabecalho("Authorization", "Bearer " + c->chave.toUtf8())};
  // Its own socket, whose read-ahead holds: the body is capped as it comes.
  auto envio = enviarEmFluxo(std::move(p), {}, kPrazoDaMidia);
  const std::unique_ptr<RespostaHttp> r = co_await envio;
  const QString naoEntregou = traducao::traduzir(QStringLiteral("A plataforma não entregou este arquivo."));
  if (r->status() != 200) throw ErroDeEstado(naoEntregou);
  QByteArray corpo;
  try {
    auto leitura = r->lerTudo(kPrazoDaMidia, tetoDaMidia);
    corpo = co_await leitura;
  } catch (const LlmException &e) {
    // Going over the ceiling is recognised only by how the message begins, so this text must keep
    // matching the one the reader throws. Other failures pass on unchanged.
    if (e.mensagem.startsWith(QStringLiteral("A resposta do servidor passou"))) throw ErroDeEstado(naoEntregou);
    throw;
  }
  co_return corpo;
}

// Prefers the server's own "message", then the exception's text; a type not known here gets the
// general sentence.
QString textoDoErroDeMensagens(const std::exception &e) {
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) {
    if (l->detalhes && l->detalhes->is_object()) {
      const QString m = json::str(*l->detalhes, "message");
      if (!m.trimmed().isEmpty()) return m;
    }
    return l->mensagem;
  }
  if (const auto *o = dynamic_cast<const ErroDeEstado *>(&e)) return o->texto();
  return traducao::traduzir(QStringLiteral("Não consegui falar com o servidor. Tente de novo."));
}

QString textoDoErroDeMensagens(std::exception_ptr e) {
  try {
    // Rethrowing is the only way to look inside the pointer, and rethrowing a null one is
    // undefined, so null falls through to the general sentence.
    if (e) std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return textoDoErroDeMensagens(x);
  } catch (...) {
  }
  return traducao::traduzir(QStringLiteral("Não consegui falar com o servidor. Tente de novo."));
}
