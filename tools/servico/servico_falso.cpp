/*
 * Registers a table of route handlers on one loopback QHttpServer and answers requests from public
 * fields that a test sets, read when the request arrives. Most handlers file the request first and
 * choose the answer afterwards, so refused requests can be inspected too. Writes on a conversation
 * share one revision check, and the video routes share one lookup and one way of replaying
 * scripted answers. Requests meant to hang have their responder parked in _calados. The routes
 * exist from construction, but nothing is served until ouvir or ouvirComTls opens the port that
 * baseUrl then reports.
 */
#include "tools/servico/servico_falso.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {
// Header names are compared without case, as HTTP requires; a header that is absent leaves its
// field empty, and a repeated one leaves its last value.
ServicoFalso::Relato relatoDe(const QHttpServerRequest &req) {
  ServicoFalso::Relato r;
  // The path as it travelled, so that a test sees how ids were encoded.
  const QString caminho = req.url().path(QUrl::FullyEncoded);
  // The prefix keeps a deletion apart from a POST to the same address when a test compares caminho
  // alone: "DELETE /v1/qb/conversations/7/share" against "/v1/qb/conversations/7/share".
  r.caminho = req.method() == QHttpServerRequest::Method::Delete ? QStringLiteral("DELETE ") + caminho : caminho;
  r.corpo = req.body();
  // GET is the fallback for whatever the next two lines do not overwrite, so a route for a further
  // verb needs its own line here or it is filed as GET.
  r.metodo = req.method() == QHttpServerRequest::Method::Post ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
  if (req.method() == QHttpServerRequest::Method::Delete) r.metodo = QByteArrayLiteral("DELETE");
  if (req.method() == QHttpServerRequest::Method::Put) r.metodo = QByteArrayLiteral("PUT");
  for (const auto &h : req.headers()) {
    if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) r.autorizacao = h.second;
    if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) r.tipoDeConteudo = h.second;
    if (h.first.compare("if-match", Qt::CaseInsensitive) == 0) r.seRevisao = h.second;
    if (h.first.compare("x-vexora-client", Qt::CaseInsensitive) == 0) r.cliente = h.second;
  }
  return r;
}

// A binary body (a video, a picture) or JSON, by its first byte.
QByteArray tipoDe(const QByteArray &corpo) {
  // Trimmed so that leading whitespace does not hide the brace or bracket; the copy serves the
  // test alone and the caller sends the body untouched. An empty body counts as binary.
  const QByteArray t = corpo.trimmed();
  return t.startsWith('{') || t.startsWith('[') ? QByteArrayLiteral("application/json")
                                                : QByteArrayLiteral("application/octet-stream");
}

QHttpServerResponse json(const QByteArray &corpo, int status) {
  return QHttpServerResponse("application/json", corpo, QHttpServerResponder::StatusCode(status));
}
} // namespace

// The handlers capture this and read the public fields when they run, so a test may change an
// answer between two requests without registering anything again.
ServicoFalso::ServicoFalso(QObject *parent) : QObject(parent), _http(std::make_unique<QHttpServer>()) {
  // Needs the server to exist already. The member is declared after _http, so it is also destroyed
  // before the server it refers to.
  _caixaDoExecutor = std::make_unique<CaixaDoExecutorFalsa>(*_http);
  _http->route(QStringLiteral("/v1/qb/relato-automatico"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest &req) {
                 // Filled by hand instead of through relatoDe: the path is kept decoded, and
                 // metodo, cliente and seRevisao stay empty in these records.
                 Relato r;
                 r.caminho = req.url().path();
                 r.corpo = req.body();
                 for (const auto &h : req.headers()) {
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) r.autorizacao = h.second;
                   if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) r.tipoDeConteudo = h.second;
                 }
                 // Stored before the signal, so a slot that reads relatos() finds this request in
                 // it. The status is read after the signal, so a directly connected slot can still
                 // change the answer to this very request.
                 _relatos << r;
                 Q_EMIT relatoRecebido();
                 return QHttpServerResponse(QHttpServerResponder::StatusCode(statusDaResposta));
               });
  _http->route(QStringLiteral("/v1/qb/extrair"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest &req) {
                 Relato r;
                 r.caminho = req.url().path();
                 r.corpo = req.body();
                 for (const auto &h : req.headers()) {
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) r.autorizacao = h.second;
                   if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) r.tipoDeConteudo = h.second;
                 }
                 // No signal goes with an extraction; a test learns of it through extracoes().
                 _extracoes << r;
                 return QHttpServerResponse("application/json", respostaDaExtracao,
                                            QHttpServerResponder::StatusCode(statusDaExtracao));
               });
  _http->route(QStringLiteral("/v1/qb/link-preview"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 // Decoded so that the key matches previas as a test writes it: a query with
                 // "a%2Fb" looks up "a/b".
                 const QString url = req.query().queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
                 // Noted before the key and the lookup are checked, so addresses answered with 401
                 // or 404 are in the list as well.
                 pedidosDePrevia << url;
                 // The header must match whole, scheme word included; otherwise the answer is 401
                 // even for an address that has a scripted preview.
                 if (relatoDe(req).autorizacao != QByteArrayLiteral("Bearer chave-da-casa")) {
                   resp.write(QByteArrayLiteral(R"({"erro":"sem chave"})"), "application/json",
                              QHttpServerResponder::StatusCode::Unauthorized);
                   return;
                 }
                 const auto it = previas.constFind(url);
                 if (it == previas.cend()) {
                   resp.write(QByteArrayLiteral("{}"), "application/json", QHttpServerResponder::StatusCode::NotFound);
                   return;
                 }
                 resp.write(it->corpo, "application/json", QHttpServerResponder::StatusCode(it->status));
               });
  _http->route(QStringLiteral("/v1/qb/usage"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 _usos << relatoDe(req);
                 Q_EMIT usoPedido();
                 if (silencioDoUso) {
                   // Keeping the responder alive leaves the exchange open with nothing written.
                   // Nothing takes entries out of _calados again, so switching silencioDoUso off
                   // affects later requests and leaves those already held waiting.
                   _calados.push_back(std::move(resp));
                   return;
                 }
                 // A refusal returns before the queue is touched, so the scripted replies in usos
                 // are still there once the status goes back to 200.
                 if (statusDoUso != 200) {
                   resp.write(QByteArrayLiteral(R"({"erro":"recusado"})"), "application/json",
                              QHttpServerResponder::StatusCode(statusDoUso));
                   return;
                 }
                 // Copied before pop_front destroys the element. With usos holding A and B, the
                 // requests get A, B, B and so on; an emptied queue gives an empty object.
                 const QByteArray corpo = usos.empty() ? QByteArrayLiteral("{}") : usos.front();
                 if (usos.size() > 1) usos.pop_front();
                 resp.write(corpo, "application/json", QHttpServerResponder::StatusCode::Ok);
               });
  // The conversation id is ignored: any id can be shared, whether or not it is in revisoes. The
  // scripted status and body apply to POST alone.
  _http->route(QStringLiteral("/v1/qb/conversations/<arg>/share"),
               QHttpServerRequest::Method::Post | QHttpServerRequest::Method::Delete,
               [this](const QString &, const QHttpServerRequest &req) {
                 _compartilhamentos << relatoDe(req);
                 if (req.method() == QHttpServerRequest::Method::Delete)
                   return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
                 return QHttpServerResponse("application/json", respostaDoCompartilhamento,
                                            QHttpServerResponder::StatusCode(statusDoCompartilhamento));
               });
  _http->route(QStringLiteral("/v1/qb/conversations/<arg>"), QHttpServerRequest::Method::Get,
               [this](const QString &id, const QHttpServerRequest &) {
                 // Having an entry in revisoes is what makes a conversation exist here; this read
                 // and the writes below all test it. The read itself is not recorded.
                 if (!revisoes.contains(id)) return json(R"({"error":{"message":"conversa não encontrada"}})", 404);
                 const QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("revision"), revisoes.value(id)}};
                 return json(QJsonDocument(o).toJson(QJsonDocument::Compact), 200);
               });
  // A conditional write on a conversation: the forced status, the missing
  // conversation, the stale revision, or the write (its new revision).
  auto escrita = [this](const QString &id, const Relato &r) -> std::optional<QHttpServerResponse> {
    // Taken before the conversation is looked up, so a forced status is used up even by an unknown
    // id, and no revision changes. With one 503 queued, the first write fails and its retry is
    // judged normally.
    if (!statusDasEscritas.empty()) {
      const int status = statusDasEscritas.front();
      statusDasEscritas.pop_front();
      return json(R"({"error":{"message":"recusado"}})", status);
    }
    if (!revisoes.contains(id)) return json(R"({"error":{"message":"conversa não encontrada"}})", 404);
    // Without "If-Match" the write is unconditional. A value that is not a plain number parses as
    // 0, so a quoted "4" does not match revision 4 and gets 409.
    if (!r.seRevisao.isEmpty() && r.seRevisao.toLongLong() != revisoes.value(id))
      return json(R"({"error":{"message":"revisão desatualizada"}})", 409);
    // Raised before the handler builds its reply, which therefore carries the new number: a write
    // with "If-Match" 4 on revision 4 is answered with 5.
    ++revisoes[id];
    // An empty optional means the write was accepted and the handler goes on to its own answer.
    return std::nullopt;
  };
  // escrita is captured by copy because it is a local of the constructor, while the handler runs
  // long after the constructor has returned.
  _http->route(QStringLiteral("/v1/qb/conversations/<arg>/media"), QHttpServerRequest::Method::Delete,
               [this, escrita](const QString &id, const QHttpServerRequest &req) {
                 const Relato r = relatoDe(req);
                 // Filed ahead of the check, so exclusoesDeMidia() also shows the attempts that
                 // were refused.
                 _exclusoes << r;
                 // QHttpServerResponse can be moved but not copied, hence the explicit move out of
                 // the optional.
                 if (auto recusa = escrita(id, r)) return std::move(*recusa);
                 const QJsonObject conversa{{QStringLiteral("revision"), revisoes.value(id)}};
                 return json(QJsonDocument(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("conversation"), conversa}})
                                 .toJson(QJsonDocument::Compact), 200);
               });
  _http->route(QStringLiteral("/v1/qb/conversations/<arg>/files"), QHttpServerRequest::Method::Put,
               [this, escrita](const QString &id, const QHttpServerRequest &req) {
                 const Relato r = relatoDe(req);
                 _envios << r;
                 if (auto recusa = escrita(id, r)) return std::move(*recusa);
                 QJsonArray subidos;
                 // A body that is not valid JSON, or has no "files" array, gives an empty array:
                 // the answer is 200 with nothing uploaded, and the revision has already gone up.
                 const QJsonArray arquivos = QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("files")).toArray();
                 for (qsizetype i = 0; i < arquivos.size(); ++i) {
                   // Decoded just to report the size; the content is not kept apart from the
                   // recorded request body. "aGk=" gives a size of 2.
                   const QByteArray bytes = QByteArray::fromBase64(arquivos[i].toObject().value(QStringLiteral("base64")).toString().toLatin1());
                   // The id counter runs across all conversations, the index per conversation from
                   // 0. Two files to one conversation and then one to another give arq-1 and arq-2
                   // at indices 0 and 1, then arq-3 at index 0. A media deletion does not reset
                   // either.
                   subidos.append(QJsonObject{{QStringLiteral("client_index"), int(i)},
                                              {QStringLiteral("id"), QString(QStringLiteral("arq-") + QString::number(++_arquivos))},
                                              {QStringLiteral("index"), _indices[id]++},
                                              {QStringLiteral("size"), int(bytes.size())}});
                 }
                 const QJsonObject conversa{{QStringLiteral("revision"), revisoes.value(id)}};
                 return json(QJsonDocument(QJsonObject{{QStringLiteral("uploaded"), subidos}, {QStringLiteral("conversation"), conversa}})
                                 .toJson(QJsonDocument::Compact), 200);
               });
  _http->route(QStringLiteral("/v1/qb/link"), QHttpServerRequest::Method::Get, [this](const QHttpServerRequest &req) {
    const QString cliente = req.query().queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    if (!vinculos.contains(cliente)) return json(R"({"error":{"message":"sem vínculo"}})", 404);
    return json(QJsonDocument(QJsonObject{{QStringLiteral("conversation_id"), vinculos.value(cliente)}})
                    .toJson(QJsonDocument::Compact), 200);
  });
  _http->route(QStringLiteral("/v1/qb/storage"), QHttpServerRequest::Method::Get, [this](const QHttpServerRequest &) {
    // Counted whatever status is then answered, so failed attempts and retries show in the number.
    ++pedidosDoArmazenamento;
    return json(armazenamento, statusDoArmazenamento);
  });
  // The video routes: the job's id comes percent-encoded as one segment.
  const auto responder = [this](const ServicoFalso::Resposta &r, QHttpServerResponder &resp) {
    // A silent answer moves the caller's responder away, so a caller must not use resp after this
    // call.
    if (r.calada) {
      _calados.push_back(std::move(resp));
      return;
    }
    // The type is derived from the body because one route may be scripted with media bytes or with
    // a JSON error.
    resp.write(r.corpo, tipoDe(r.corpo), QHttpServerResponder::StatusCode(r.status));
  };
  // Common handler of the five video routes, told apart by acao. The request is filed and
  // signalled before the lookup, so unknown jobs are recorded too, and a directly connected slot
  // can still add or change the job in time for this answer.
  const auto video = [this, responder](const QString &id, const QHttpServerRequest &req, QHttpServerResponder &resp,
                                       const char *acao) {
    _videos << relatoDe(req);
    Q_EMIT videoPedido();
    // The segment is decoded to reach the key used in videos: "a%2Fb" finds the job "a/b". A
    // mutable find is needed because polling shortens the job's queue.
    const auto it = videos.find(QUrl::fromPercentEncoding(id.toUtf8()));
    if (it == videos.end()) {
      resp.write(QByteArrayLiteral(R"({"error":{"message":"Vídeo não encontrado."}})"), "application/json",
                 QHttpServerResponder::StatusCode::NotFound);
      return;
    }
    // Wrapped so that the comparisons below look at the text; on the bare const char * they would
    // compare pointers.
    const QByteArray a(acao);
    if (a == "estado") {
      if (it->estados.empty()) {
        resp.write(QByteArrayLiteral("{}"), "application/json", QHttpServerResponder::StatusCode::Ok);
        return;
      }
      // A copy, since pop_front would destroy the element a reference points to. Because the last
      // state stays, a silent one in that place holds every later poll.
      const Resposta r = it->estados.front();
      if (it->estados.size() > 1) it->estados.pop_front();
      responder(r, resp);
    } else if (a == "cancelar") {
      responder(it->cancelar, resp);
    } else if (a == "repetir") {
      responder(it->repetir, resp);
    } else if (a == "arquivo") {
      responder(it->arquivo, resp);
    } else {
      // The cover is the fallback branch, so a new action registered without a branch of its own
      // would be answered with the cover.
      responder(it->capa, resp);
    }
  };
  _http->route(QStringLiteral("/v1/qb/video/<arg>"), QHttpServerRequest::Method::Get,
               [video](const QString &id, const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 video(id, req, resp, "estado");
               });
  // acao is captured as a pointer, which stays valid after the loop because it points to a string
  // literal.
  for (const char *acao : {"cancelar", "repetir"})
    _http->route(QStringLiteral("/v1/qb/video/<arg>/") + QLatin1String(acao), QHttpServerRequest::Method::Post,
                 [video, acao](const QString &id, const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                   video(id, req, resp, acao);
                 });
  for (const char *acao : {"arquivo", "capa"})
    _http->route(QStringLiteral("/v1/qb/video/<arg>/") + QLatin1String(acao), QHttpServerRequest::Method::Get,
                 [video, acao](const QString &id, const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                   video(id, req, resp, acao);
                 });
  _http->route(QStringLiteral("/v1/qb/library/files/<arg>"), QHttpServerRequest::Method::Get,
               [this](const QString &id, const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 // Library downloads go into the same list as the video requests, so
                 // pedidosDeVideo() returns both in order of arrival, but videoPedido is not
                 // emitted for them.
                 _videos << relatoDe(req);
                 const auto it = arquivosDaBiblioteca.constFind(QUrl::fromPercentEncoding(id.toUtf8()));
                 if (it == arquivosDaBiblioteca.cend()) {
                   resp.write(QByteArrayLiteral("{}"), "application/json", QHttpServerResponder::StatusCode::NotFound);
                   return;
                 }
                 resp.write(*it, "application/octet-stream", QHttpServerResponder::StatusCode::Ok);
               });
  // conexoes is declared before _http and so outlives the server on destruction.
  conexoes.rotear(*_http);
  _http->route(QStringLiteral("/mcp/catalogo.json"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest &) {
                 // Catalogue requests are counted and not filed as a Relato; a test can tell how
                 // often they came but not with which headers.
                 ++pedidosDoCatalogo;
                 return QHttpServerResponse("application/json", catalogoMcp,
                                            QHttpServerResponder::StatusCode(statusDoCatalogo));
               });
  _http->route(QStringLiteral("/ia-local/catalogo.json"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest &) {
                 ++pedidosDoCatalogoIaLocal;
                 return QHttpServerResponse("application/json", catalogoIaLocal,
                                            QHttpServerResponder::StatusCode(statusDoCatalogoIaLocal));
               });
}

// Defined here because the header only forward-declares QHttpServer, and unique_ptr needs the
// complete type to delete it.
ServicoFalso::~ServicoFalso() = default;

// Fills a JSON template whose items also hold irregular values, such as a padded and capitalised
// visibility, a number among the platforms and an object as documentation, so that a reader's
// tolerance gets exercised.
QByteArray ServicoFalso::catalogoDeExemplo(const QString &urlRemota, const QString &comandoLocal,
                                           const QString &pacote, const QString &versao, const QString &bin) {
  // Adds the surrounding quotes itself, so the placeholders stand bare in the template.
  // Backslashes must be doubled first; the other way round, those added before the quotes would be
  // doubled as well.
  auto texto = [](const QString &s) -> QString {
    QString t = s;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + t + u'"';
  };
  const QString npmCmd = QStringLiteral("npx -y ") + pacote + u'@' + versao + QStringLiteral(" stdio");
  // One arg call with all the values replaces the placeholders in a single pass, so a "%2" inside
  // an argument is left as text. %1 appears in two items and both get the remote address.
  const QString doc = QStringLiteral(R"({"versao":1,"servidores":[
{"slug":"vexora_casa","nome":"Vexora","visibilidade":"publica","url":"https://x/mcp"},
{"slug":"remoto_exemplo","nome":"Remoto de exemplo","descricao":"Ferramentas por HTTP.","categoria":"Produtividade","visibilidade":"publica","url":%1,"ferramentas":[{"nome":"echo","descricao":"Repete o texto."},{"nome":"add"}],"revisor":"Equipe Vexora","revisado_em":"2026-11-02","recomendado":true},
{"slug":"tudo_local","nome":"Everything local","descricao":"O servidor de referência por comando.","categoria":"Desenvolvimento","visibilidade":" Publica ","comando":%2,"plataformas":["windows","linux",3],"requisitos":"Node.js 20","ferramentas":[{"nome":"echo","descricao":"Repete"}]},
{"slug":"pacote_npm","nome":"Pacote npm","descricao":"Instalado pelo npm numa pasta privada.","categoria":"Desenvolvimento","visibilidade":"publica","comando":%3,"pacote_npm":%4,"versao_npm":%5,"bin_npm":%6,"plataformas":["Windows"],"ferramentas":[{"nome":"saudar","descricao":"Diz olá"}],"documentacao":{"x":1}},
{"slug":"configurar","nome":"Com configuração","categoria":"Produtividade","visibilidade":"publica","url":%1,"exige_configuracao":true,"exclusivo":true},
{"slug":"em_breve","nome":"Em breve","categoria":"Produtividade","visibilidade":"publica","url":"https://exemplo.com/mcp","estado":"planejado"},
{"slug":"sem_plataforma","nome":"Sem plataforma","categoria":"","visibilidade":"publica","comando":"node x.js"},
{"slug":"fechado","nome":"Fechado","visibilidade":"fechada","url":"https://exemplo.com/mcp"}
]})")
                          .arg(texto(urlRemota), texto(comandoLocal), texto(npmCmd), texto(pacote), texto(versao), texto(bin));
  return doc.toUtf8();
}

quint16 ServicoFalso::ouvir(quint16 porta) {
  // Kept as an int so that any result that is not positive becomes 0; a failed attempt thus also
  // clears an earlier port.
  const int p = _http->listen(QHostAddress(QHostAddress::LocalHost), porta);
  _porta = p > 0 ? quint16(p) : 0;
  return _porta;
}

quint16 ServicoFalso::ouvirComTls(const QSslCertificate &certificado, const QSslKey &chave, quint16 porta) {
  // Must come before listen, which decides from this setup whether the port it opens speaks TLS.
  _http->sslSetup(certificado, chave);
  _tls = true;
  return ouvir(porta);
}

// Meaningful after a successful ouvir; before that, or after a failure, the address ends in port
// 0.
QString ServicoFalso::baseUrl() const {
  return (_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) + QString::number(_porta);
}
