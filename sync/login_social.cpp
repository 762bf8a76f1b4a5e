/*
 * Signs a person in through an outside provider, or ties that provider to an existing account.
 * credencial starts the login at the service, opens the browser and asks for the state until the
 * authorization is done; the credential it returns then goes to entrar for a session, or to
 * vincular together with the account key. The requests all pass through _post, which turns error
 * statuses and timeouts into ErroLoginSocial. The hooks in ganchos supply the browser and the
 * request limit, and may replace the clock and the pause.
 */
#include "sync/login_social.h"

#include "data/base/traducao.h"
#include "llm/http.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QTimer>

using namespace std::chrono;
using traducao::traduzir;

namespace {

// A body the service may make endless is cut here.
constexpr qint64 kTetoDaResposta = 1 << 20;

// The service's fields may hold any kind of JSON. Null becomes empty text, so _post falls back on
// its own message.
QString textoDoValor(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_null()) return {};
  return json::qtexto(v);
}

// A proxy's HTML page says nothing a person can read beyond its status.
QString corpoLegivel(const QByteArray &corpo) {
  if (corpo.trimmed().startsWith('<')) return {};
  return QString::fromUtf8(corpo);
}

// The timer lives in the coroutine's frame, so it lasts until the wait is over.
QCoro::Task<void> esperarDeVerdade(milliseconds ms) {
  QTimer t;
  t.setSingleShot(true);
  t.start(ms);
  co_await t;
}

} // namespace

ErroLoginSocial::ErroLoginSocial(QString t, QString m, Json e)
    : tipo(std::move(t)), mensagem(std::move(m)), erro(std::move(e)), _texto(mensagem.toStdString()) {
  // Whatever the service sent, `erro` ends up an object, so its readers can look up keys without
  // checking its kind.
  if (!erro.is_object()) erro = Json::object();
}

QString ErroLoginSocial::emailMascarado() const {
  const auto i = erro.find("email");
  return i == erro.end() ? QString() : textoDoValor(*i);
}

QStringList ErroLoginSocial::metodos() const {
  QStringList r;
  const auto i = erro.find("metodos");
  if (i == erro.end() || !i->is_array()) return r;
  for (const Json &m : *i) r << textoDoValor(m);
  return r;
}

Json CredencialSocial::toJson() const { return Json{{"state", json::u8(state)}, {"poll_key", json::u8(pollKey)}}; }

// One set of hooks for the whole process, returned by reference: a change reaches every later
// request.
LoginSocial::Ganchos &LoginSocial::ganchos() {
  static Ganchos g;
  return g;
}

QString LoginSocial::nomeDoProvedor(const QString &provedor) {
  if (provedor == u"google") return QStringLiteral("Google");
  if (provedor == u"facebook") return QStringLiteral("Facebook");
  if (provedor == u"apple") return QStringLiteral("Apple");
  return provedor;
}

QString LoginSocial::_base(const QString &url) {
  QString b = url.trimmed();
  while (b.endsWith(u'/')) b.chop(1);
  return b;
}

// Judges an address that the service sent. One with user information is refused, since a familiar
// name could stand before the real host; plain http passes only where the account key could go
// too.
bool LoginSocial::_enderecoAceito(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == u"https") return true;
  return url.scheme() == u"http" && chavePodeIrPara(url);
}

// The arguments are taken by value because the coroutine goes on after the caller's expression has
// ended, when references could dangle. A successful answer that is not a JSON object becomes an
// empty one, so callers must check the fields they need.
QCoro::Task<Json> LoginSocial::_post(QString base, QString caminho, Json corpo, QString apiKey, QByteArray method) {
  const QUrl url(_base(base) + caminho);
  if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https" && url.scheme() != u"http"))
    throw ErroLoginSocial(QString(), traduzir(QStringLiteral("O endereço do servidor da conta não é válido.")));
  // The account key travels only to the service over https, or to this
  // computer.
  if (!apiKey.isEmpty() && !chavePodeIrPara(url))
    throw ErroLoginSocial(QString(),
                          traduzir(QStringLiteral("A chave da conta só vai para o servidor por https.")));
  PedidoHttp p;
  p.metodo = method;
  p.url = url;
  p.cabecalhos = {cabecalho("Accept", "application/json"), cabecalho("Content-Type", "application/json"),
                  cabecalho("X-Vexora-Client", "velorin-qb")};
  if (!apiKey.isEmpty()) p.cabecalhos << cabecalho("Authorization", "Bearer " + apiKey.toUtf8());
  if (method != "GET") p.corpo = QByteArray::fromStdString(json::texto(corpo));

  const milliseconds limite = ganchos().limiteDoPedido;
  // One deadline for the whole exchange, so a service that sends a little at a time cannot stretch
  // it.
  const auto fim = steady_clock::now() + limite;
  int status = 0;
  QByteArray resposta;
  bool esgotou = false;
  try {
    // A connection of its own, which never sends a request twice.
    auto envio = enviarEmFluxo(std::move(p), {}, limite);
    const std::unique_ptr<RespostaHttp> r = co_await envio;
    status = r->status();
    while (true) {
      // Each read gets only what is left: with a limit of 30 s and 12 s gone, 18 s. Never
      // negative, even past the deadline.
      const milliseconds resta = std::max(0ms, duration_cast<milliseconds>(fim - steady_clock::now()));
      auto leitura = r->proximoPedaco(resta);
      const std::optional<QByteArray> pedaco = co_await leitura;
      if (!pedaco) break;
      // Tested before appending, so `resposta` never grows beyond 1 << 20 = 1048576 bytes.
      if (resposta.size() + pedaco->size() > kTetoDaResposta)
        throw ErroLoginSocial(QString(), traduzir(QStringLiteral("Resposta inválida do servidor.")));
      resposta += *pedaco;
    }
  } catch (const LlmException &e) {
    // A failure without status or type counts as a timeout only close to the deadline, within a
    // tenth of the limit and at least 20 ms. With 30 s, one at 27 s becomes a timeout, while one
    // at 5 s is passed on unchanged.
    if (e.status || e.tipo || steady_clock::now() + std::max(20ms, limite / 10) < fim) throw;
    esgotou = true;
  }
  if (esgotou)
    throw ErroLoginSocial(QStringLiteral("timeout"),
                          traduzir(QStringLiteral("O servidor demorou demais para responder. Tente novamente.")));
  std::optional<Json> lido = json::ler(resposta.toStdString());
  Json mapa = lido && lido->is_object() ? std::move(*lido) : Json::object();
  if (status >= 400) {
    const auto e = mapa.find("error");
    const QString legivel = LlmTransport::humanError(status, corpoLegivel(resposta));
    // The service's own message comes first and the text made from the status second. The whole
    // error object travels in the exception, where emailMascarado and metodos read it.
    if (e != mapa.end() && e->is_object()) {
      const auto t = e->find("type");
      const auto m = e->find("message");
      QString mensagem = m == e->end() ? QString() : textoDoValor(*m);
      if (mensagem.isEmpty()) mensagem = legivel;
      throw ErroLoginSocial(t == e->end() ? QString() : textoDoValor(*t), mensagem, *e);
    }
    throw ErroLoginSocial(QString(), legivel);
  }
  co_return mapa;
}

QCoro::Task<CredencialSocial> LoginSocial::credencial(QString base, QString provedor, QString purpose,
                                                      std::function<bool()> cancelado) {
  if (provedor == u"apple") return apple();
  return pelonavegador(std::move(base), std::move(provedor), std::move(purpose), std::move(cancelado));
}

QCoro::Task<CredencialSocial> LoginSocial::apple() {
  throw ErroLoginSocial(QStringLiteral("apple_unavailable"),
                        traduzir(QStringLiteral("Sign in with Apple só existe no iPhone e no iPad.")));
  // Never reached, but it makes this function a coroutine: the exception arrives when the task is
  // awaited, not at the call.
  co_return CredencialSocial();
}

QCoro::Task<CredencialSocial> LoginSocial::pelonavegador(QString base, QString provedor, QString purpose,
                                                         std::function<bool()> cancelado) {
  auto inicio = _post(base, QStringLiteral("/qb/social/iniciar"),
                      Json{{"app", "vexora"}, {"provider", json::u8(provedor)}, {"purpose", json::u8(purpose)}});
  const Json r = co_await inicio;
  CredencialSocial c;
  c.state = json::comoTexto(r, "state", QString());
  c.pollKey = json::comoTexto(r, "poll_key", QString());
  // Strict mode leaves a malformed address invalid instead of mending it, and _enderecoAceito then
  // refuses it.
  const QUrl url(json::comoTexto(r, "url", QString()), QUrl::StrictMode);
  // The address comes from the service: only a web page reaches the browser.
  if (c.state.isEmpty() || c.pollKey.isEmpty() || !_enderecoAceito(url))
    throw ErroLoginSocial(QStringLiteral("start"), traduzir(QStringLiteral("Não consegui abrir o ")) +
                                                       nomeDoProvedor(provedor) + traduzir(QStringLiteral(" agora.")));
  Ganchos &g = ganchos();
  if (!g.abrirNoNavegador(url))
    throw ErroLoginSocial(QStringLiteral("navegador"), traduzir(QStringLiteral("Não consegui abrir o navegador.")));
  // Holding `g` by reference across the suspensions is sound because ganchos returns a static
  // object.
  const auto agora = [&g] { return g.agoraMs ? g.agoraMs() : QDateTime::currentMSecsSinceEpoch(); };
  const qint64 ate = agora() + kLimiteDaEspera.count();
  while (agora() < ate) {
    if (cancelado && cancelado()) throw LoginSocialCancelado();
    if (g.esperar) {
      auto pausa = g.esperar(kIntervalo);
      co_await pausa;
    } else {
      auto pausa = esperarDeVerdade(kIntervalo);
      co_await pausa;
    }
    // Asked again after the pause, so a cancellation made meanwhile stops the wait before another
    // request goes out.
    if (cancelado && cancelado()) throw LoginSocialCancelado();
    auto pergunta = _estado(base, c);
    const QString status = co_await pergunta;
    // Any status not named here, "pending" or an empty one, means another round. "expired" leaves
    // the loop and ends in the same error as running out of time.
    if (status == u"done" || status == u"consumed") co_return c;
    if (status == u"expired") break;
  }
  throw ErroLoginSocial(QStringLiteral("expired"), traduzir(QStringLiteral("A autorização expirou. Tente novamente.")));
}

QCoro::Task<QString> LoginSocial::_estado(QString base, CredencialSocial credencial) {
  Json r;
  try {
    auto pedido = _post(std::move(base), QStringLiteral("/qb/social/estado"), credencial.toJson());
    r = co_await pedido;
  } catch (const ErroLoginSocial &) {
    // An HTTP error or a silent service: the wait goes on.
    co_return QStringLiteral("pending");
  }
  const QString status = json::comoTexto(r, "status", QString());
  // Thrown outside the try above, which would otherwise take the provider's refusal for "pending"
  // and keep the person waiting.
  if (status == u"error") {
    QString m = json::comoTexto(r, "message", QString());
    if (m.isEmpty()) m = traduzir(QStringLiteral("Não foi possível entrar."));
    throw ErroLoginSocial(QStringLiteral("provider_error"), m);
  }
  co_return status;
}

// Exchanges the credential for a session. The result is empty when the service answers that it
// sent a code: there is no session yet. Password, code and the request for a code enter the body
// only when set.
QCoro::Task<std::optional<QbSessao>> LoginSocial::entrar(QString base, CredencialSocial credencial, Entrada e) {
  Json corpo = credencial.toJson();
  corpo["mode"] = e.criar ? "signup" : "signin";
  corpo["accepted"] = e.aceitou;
  if (!e.senha.isEmpty()) corpo["senha"] = json::u8(e.senha);
  if (!e.codigo.isEmpty()) corpo["codigo"] = json::u8(e.codigo);
  if (e.enviarCodigo) corpo["enviar_codigo"] = true;
  // The body already has its copy, so this one is emptied before the request suspends.
  e.senha.clear();
  auto pedido = _post(std::move(base), QStringLiteral("/qb/auth/social"), std::move(corpo));
  const Json r = co_await pedido;
  if (json::booleano(r, "codigo_enviado")) co_return std::nullopt;
  co_return QbSessao::fromJson(r);
}

QCoro::Task<Json> LoginSocial::vinculos(QString base, QString chave) {
  // _post sends no body with GET, so the empty object only fills the parameter.
  return _post(std::move(base), QStringLiteral("/qb/conta/social"), Json::object(), std::move(chave), "GET");
}

QCoro::Task<Json> LoginSocial::vincular(QString base, QString chave, CredencialSocial credencial) {
  return _post(std::move(base), QStringLiteral("/qb/conta/social/vincular"), credencial.toJson(), std::move(chave));
}

QCoro::Task<Json> LoginSocial::desvincular(QString base, QString chave, QString provedor) {
  return _post(std::move(base), QStringLiteral("/qb/conta/social/desvincular"), Json{{"provider", json::u8(provedor)}},
               std::move(chave));
}
