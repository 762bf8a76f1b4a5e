/*
 * Turns the account's operations into HTTP requests and their replies into JSON. The public
 * methods build a path and perhaps a JSON body, then reach _pedir directly or through enviar,
 * which adds the "/qb" prefix and wraps replies that are not objects. _pedir checks the address
 * and key, sends, reads under one deadline and parses. Failures surface as LlmException, and only
 * vinculoConfirmado turns one of them, a 404, into a normal result.
 */
#include "core/conversa/qb_sync.h"

#include "core/conversa/traducao.h"
#include "llm/http.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

using namespace std::chrono;

namespace {
// Encodes an id so that it stays one path segment: "a/b" becomes "a%2Fb" instead of adding a level
// to the path. The encoded form is plain ASCII, so the Latin-1 conversion loses nothing.
QString segmento(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }
QByteArray corpoDe(const Json &j) { return QByteArray::fromStdString(json::texto(j)); }
} // namespace

// The paths begin with "/", so trailing slashes leave the base here: "host/api//" becomes
// "host/api". Trimming the key also removes a line break at its ends, which _pedir would otherwise
// refuse.
QbSync::QbSync(QString baseUrl, QString chave, milliseconds prazo)
    : _base(baseUrl.trimmed()), _chave(chave.trimmed()), _prazo(prazo) {
  while (_base.endsWith(u'/')) _base.chop(1);
}

QCoro::Task<Json> QbSync::uso() { return _pedir("GET", QStringLiteral("/qb/usage"), {}); }

QCoro::Task<Json> QbSync::compartilhar(QString remoteId) {
  return _pedir("POST", QStringLiteral("/qb/conversations/") + segmento(remoteId) + QStringLiteral("/share"),
                QByteArrayLiteral(R"({"aberto":true})"));
}

QCoro::Task<void> QbSync::descompartilhar(QString remoteId) {
  co_await _pedir("DELETE", QStringLiteral("/qb/conversations/") + segmento(remoteId) + QStringLiteral("/share"), {});
}

QCoro::Task<Json> QbSync::previaDeLink(QString endereco) {
  return _pedir("GET", QStringLiteral("/qb/link-preview?url=") + QString::fromLatin1(QUrl::toPercentEncoding(endereco)), {});
}

QCoro::Task<Json> QbSync::storage() { return _pedir("GET", QStringLiteral("/qb/storage"), {}); }

QCoro::Task<Json> QbSync::get(QString remoteId) {
  return _pedir("GET", QStringLiteral("/qb/conversations/") + segmento(remoteId), {});
}

// Only a 404 means that no link exists. Other failures are rethrown, so a caller can't mistake a
// service that did not answer for an unlinked conversation.
QCoro::Task<std::optional<QString>> QbSync::vinculoConfirmado(QString clientId) {
  Json r;
  try {
    r = co_await _pedir("GET", QStringLiteral("/qb/link?client_id=") + segmento(clientId), {});
  } catch (const LlmException &e) {
    if (e.status == 404) co_return std::nullopt;
    throw;
  }
  const QString id = json::str(r, "conversation_id").trimmed();
  if (id.isEmpty()) co_return std::nullopt;
  co_return id;
}

QCoro::Task<Json> QbSync::deleteMedia(QString remoteId, Json itens, std::optional<qint64> revisao) {
  Json corpo = Json::object();
  corpo["items"] = std::move(itens);
  // This function is not a coroutine; it returns _pedir's task. _pedir takes its arguments by
  // value, so the body and path outlive the locals here. The revision becomes an "If-Match"
  // header, which makes the deletion conditional on it.
  return _pedir("DELETE", QStringLiteral("/qb/conversations/") + segmento(remoteId) + QStringLiteral("/media"),
                corpoDe(corpo), revisao);
}

QCoro::Task<Json> QbSync::attachFiles(QString remoteId, Json arquivos, QString papel, QString messageId,
                                      std::optional<qint64> revisao) {
  Json corpo = Json::object();
  corpo["files"] = std::move(arquivos);
  // Without a message id the field is left out altogether, not sent as an empty string.
  if (!messageId.isEmpty()) corpo["message_id"] = json::u8(messageId);
  corpo["target_role"] = json::u8(papel);
  return _pedir("PUT", QStringLiteral("/qb/conversations/") + segmento(remoteId) + QStringLiteral("/files"),
                corpoDe(corpo), revisao);
}

QCoro::Task<Json> QbSync::aceitarPareamentoExecutor(QString idAparelho, QString pareamentoId, QString segredo) {
  Json corpo = Json::object();
  corpo["device_id"] = json::u8(idAparelho);
  corpo["secret"] = json::u8(segredo);
  // The path starts after "/qb" because enviar adds that prefix; writing it here would double it.
  return enviar("POST", QStringLiteral("/executor-pairings/") + segmento(pareamentoId) + QStringLiteral("/accept"), corpo);
}

QCoro::Task<void> QbSync::concluirTarefaExecutor(QString pareamentoId, QString tarefaId, QString nonce,
                                                 QString ciphertext, QString prova, bool falhou) {
  Json corpo = Json::object();
  corpo["nonce"] = json::u8(nonce);
  corpo["ciphertext"] = json::u8(ciphertext);
  corpo["proof"] = json::u8(prova);
  corpo["failed"] = falhou;
  const QByteArray post = QByteArrayLiteral("POST");
  const QString caminho = QStringLiteral("/executor-pairings/") + segmento(pareamentoId) + QStringLiteral("/tasks/") +
                          segmento(tarefaId) + QStringLiteral("/complete");
  // The reply is dropped, but awaiting it still lets a refusal or time-out reach the caller.
  co_await enviar(post, caminho, corpo);
}

QCoro::Task<void> QbSync::revogarPareamentoExecutor(QString pareamentoId) {
  const QByteArray apagar = QByteArrayLiteral("DELETE");
  const QString caminho = QStringLiteral("/executor-pairings/") + segmento(pareamentoId);
  co_await enviar(apagar, caminho);
}

QCoro::Task<Json> QbSync::enviar(QByteArray metodo, QString caminho, std::optional<Json> corpo) {
  const QByteArray bytes = corpo ? corpoDe(*corpo) : QByteArray();
  const QString completo = QStringLiteral("/qb") + caminho;
  Json r = co_await _pedir(metodo, completo, bytes);
  // A reply such as [1,2] comes back as {"data": [1,2]}, so callers can always read an object. An
  // empty reply is already {} when it leaves _pedir and is not wrapped.
  if (r.is_object()) co_return r;
  Json embrulho = Json::object();
  embrulho["data"] = std::move(r);
  co_return embrulho;
}

QCoro::Task<Json> QbSync::_pedir(QByteArray metodo, QString caminho, QByteArray corpo, std::optional<qint64> revisao) {
  // The tests below run before any request is built, and they all end in the same sign-in sentence
  // without a status. A line break inside the key would end the Authorization header early, hence
  // the two character tests.
  const QUrl url(_base + caminho);
  // The account's key never leaves for another origin or in the clear.
  if (!url.isValid() || url.host().isEmpty() || !chavePodeIrPara(url) || _chave.isEmpty() ||
      _chave.contains(u'\n') || _chave.contains(u'\r'))
    throw LlmException(traduzir("Entre na sua conta para acompanhar a cota do plano."));
  PedidoHttp p;
  p.metodo = metodo;
  p.url = url;
  p.cabecalhos = {cabecalho("Authorization", "Bearer " + _chave.toUtf8()),
                  cabecalho("User-Agent", "VexoraZade/" + versaoDoApp().toUtf8())};
  if (revisao) p.cabecalhos << cabecalho("If-Match", QByteArray::number(*revisao));
  if (!corpo.isEmpty()) {
    p.cabecalhos << cabecalho("Content-Type", "application/json");
    p.corpo = corpo;
  }
  // One deadline covers both sending and reading. With 20 seconds in total, a send that takes 15
  // leaves about 5 for the body. The floor of 1 ms below keeps a spent deadline from becoming a
  // zero or negative wait.
  const auto fim = steady_clock::now() + _prazo;
  std::unique_ptr<RespostaHttp> r;
  QByteArray resposta;
  try {
    r = co_await enviarEmFluxo(p, {}, _prazo);
    const auto resta = std::max(milliseconds(1), duration_cast<milliseconds>(fim - steady_clock::now()));
    resposta = co_await r->lerTudo(resta, 4 * 1024 * 1024);
  } catch (const LlmException &e) {
    // An exception with a status is passed on as it is; one without a status is replaced by the
    // kDemorou sentence, whatever its own text said.
    if (e.status) throw;
    // A silent service is the deadline's sentence, never the key's address.
    throw LlmException(traduzir(kDemorou));
  }
  if (r->status() >= 400) throw LlmException::http(r->status(), QString::fromUtf8(resposta.left(2000)));
  // A success without a body, common for DELETE, becomes an empty object; the parser would report
  // it as an invalid reply.
  if (resposta.trimmed().isEmpty()) co_return Json::object();
  const std::optional<Json> j = json::ler(resposta.toStdString());
  if (!j) throw LlmException(traduzir("Resposta inválida do servidor."), r->status());
  co_return *j;
}
