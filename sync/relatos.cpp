/*
 * Talks to the report desk over HTTP: one coroutine posts the chat so far and reads the next turn,
 * the other posts the finished report. Both build a JSON POST, pass its address through
 * conferirDestino before anything is sent, and wait on trocarHttp under the same response cap.
 * They part on failure: the chat throws on an error status without reading the body, while the
 * filing reads the body first for a sentence to show.
 */
#include "sync/relatos.h"

#include "llm/llm_exception.h"
#include "sync/enderecos.h"
#include "sync/qb_sync.h"

#include <stdexcept>

using namespace std::chrono_literals;

// Returns a reference to one shared string, so an assignment through it redirects every later
// request built by noBalcao.
QString &Relatos::balcao() {
  static QString b = EnderecosDoServico::balcao();
  return b;
}

namespace {
// Trailing slashes go because each path passed in starts with one: a base ending in "//" still
// gives a single slash before "relato-criar".
QUrl noBalcao(const QString &caminho) {
  QString b = Relatos::balcao().trimmed();
  while (b.endsWith(u'/')) b.chop(1);
  return QUrl(b + caminho);
}

const QString kDemorouOBalcao = QStringLiteral("A Central de Relatos demorou demais para responder.");
} // namespace

QCoro::Task<RespostaDoRelato> Relatos::conversar(Json mensagens) {
  PedidoHttp p;
  p.metodo = "POST";
  p.url = noBalcao(QStringLiteral("/relato-intake"));
  // What a person describes goes as a key does.
  conferirDestino(p.url);
  p.cabecalhos = {cabecalho("Content-Type", "application/json")};
  Json corpo = {{"messages", std::move(mensagens)}, {"produto", json::u8(kProduto)}};
  p.corpo = QByteArray::fromStdString(json::texto(corpo));
  auto troca = trocarHttp(std::move(p), 110s, QbSync::kTetoDaResposta, kDemorouOBalcao);
  const TrocaHttp r = co_await troca;
  if (r.status >= 400)
    throw std::runtime_error("Central de Relatos respondeu " + std::to_string(r.status));
  const std::optional<Json> j = json::ler(r.corpo.toStdString());
  if (!j || !j->is_object()) throw LlmException(QStringLiteral("Resposta inválida da Central de Relatos."), r.status);
  RespostaDoRelato resposta;
  // Only a JSON true counts as ready; a missing field or the text "true" leaves it false.
  const auto pronto = j->find("ready");
  resposta.pronto = pronto != j->end() && pronto->is_boolean() && pronto->get<bool>();
  resposta.resposta = json::comoTexto(*j, "reply", QString());
  const auto ticket = j->find("ticket");
  if (ticket != j->end() && ticket->is_object()) resposta.ticket = *ticket;
  co_return resposta;
}

QCoro::Task<void> Relatos::criar(std::optional<QUrl> base, QString chave, QString descricao, QString imagem,
                                 QString plataforma, QString solicitante, std::optional<Json> ticket,
                                 QString versao) {
  PedidoHttp p;
  p.metodo = "POST";
  p.cabecalhos = {cabecalho("Content-Type", "application/json")};
  if (base && !chave.isEmpty()) {
    QUrl u = *base;
    QString caminho = u.path();
    // Drops a closing version segment so that it is not doubled: "/api/v1/" loses four characters,
    // becomes "/api" and ends as "/api/v1/qb/relato".
    if (caminho.endsWith(QLatin1String("/v1/"))) caminho.chop(4);
    else if (caminho.endsWith(QLatin1String("/v1"))) caminho.chop(3);
    u.setPath(caminho + QStringLiteral("/v1/qb/relato"));
    u.setQuery(QString());
    u.setFragment(QString());
    p.url = u;
    // A line break in the key would end the Authorization header early and let the rest pass as
    // another header.
    if (chave.contains(u'\n') || chave.contains(u'\r')) throw RelatoNaoRegistrado(QStringLiteral("A chave da conta não é válida."));
    p.cabecalhos << cabecalho("Authorization", "Bearer " + chave.toUtf8());
  } else {
    p.url = noBalcao(QStringLiteral("/relato-criar"));
  }
  conferirDestino(p.url);
  Json corpo = Json::object();
  corpo["produto"] = json::u8(kProduto);
  corpo["solicitante"] = json::u8(solicitante.isEmpty() ? QStringLiteral("anônimo") : solicitante);
  corpo["ticket"] = ticket ? *ticket : Json::object();
  corpo["descricao"] = json::u8(descricao);
  corpo["imagem"] = json::u8(imagem);
  if (!versao.isEmpty()) corpo["versao"] = json::u8(versao);
  if (!plataforma.isEmpty()) corpo["plataforma"] = json::u8(plataforma);
  p.corpo = QByteArray::fromStdString(json::texto(corpo));
  auto troca = trocarHttp(std::move(p), 90s, QbSync::kTetoDaResposta, kDemorouOBalcao);
  const TrocaHttp r = co_await troca;
  Json j = Json::object();
  const std::optional<Json> lido = json::ler(r.corpo.toStdString());
  if (lido && lido->is_object()) j = *lido;
  const auto ok = j.find("ok");
  // Success needs both a status below 400 and a true "ok"; a 200 carrying false still throws, with
  // the body's "erro" or the default sentence.
  if (r.status < 400 && ok != j.end() && ok->is_boolean() && ok->get<bool>()) co_return;
  throw RelatoNaoRegistrado(json::comoTexto(j, "erro", QStringLiteral("Não consegui registrar agora. Tenta de novo?")));
}
