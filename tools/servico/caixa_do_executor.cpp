/*
 * Plays both ends of a sealed task mailbox in memory: the HTTP side a device calls, and the panel
 * side that queues tasks and opens results. Both ends derive their keys from the pairing's secret,
 * so a request is judged by recomputing its proof here. The routes pass their path segments to
 * atender, which picks the operation, checks the authorization and then works on the pairings and
 * tasks held in the object. Past the authorization, accepts, polls and completions are recorded
 * before they are judged, so refused ones can be inspected too.
 */
#include "tools/servico/caixa_do_executor.h"
#include "tools/servico/selo.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>
#include <openssl/rand.h>

namespace {

// One secret yields a different 32-byte key for each label. Nothing separates label and secret, so
// the other end must join them in exactly this order.
QByteArray chave(const QByteArray &rotulo, const QString &segredo) {
  return QCryptographicHash::hash(QByteArray(rotulo + segredo.toUtf8()), QCryptographicHash::Sha256);
}

QString paraB64(const QByteArray &b) {
  return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Restores the padding that paraB64 leaves out: 13 bytes travel as 18 characters and are filled up
// to 20, the next multiple of four.
QByteArray deB64(const QString &t) {
  QByteArray b = t.toLatin1();
  while (b.size() % 4) b.append('=');
  return QByteArray::fromBase64(b, QByteArray::Base64UrlEncoding);
}

// HTTP header names ignore case, so the comparison does too. The first match wins, and a missing
// header gives an empty array.
QByteArray autorizacao(const QHttpServerRequest &req) {
  for (const auto &h : req.headers())
    if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

} // namespace

// HMAC-SHA256 written as 64 lowercase hex digits. atender compares proofs as text, so uppercase
// digits would not match.
QString CaixaDoExecutorFalsa::prova(const QString &texto, const QString &segredo) {
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(texto.toUtf8(), chave(kRotuloDaProva, segredo), QCryptographicHash::Sha256).toHex());
}

// Hashes the base64 text as it travels, not the bytes it decodes to; a digest over the decoded
// bytes would not match.
QString CaixaDoExecutorFalsa::digest(const QString &ciphertext) {
  return QString::fromLatin1(QCryptographicHash::hash(ciphertext.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString CaixaDoExecutorFalsa::enfileirar(const QString &pareamento, const QString &conversa, const QJsonObject &carga) {
  // All tasks of a pairing are sealed under the same key, and GCM breaks down when a nonce repeats
  // under one key, so each call draws its own.
  QByteArray nonce(12, '\0');
  RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), 12);
  bool ok = false;
  // The secret is read at this moment: changing it later leaves this task sealed under the old
  // key.
  const QByteArray selado = gcm(true, chave(kRotuloDaCifra, pareamentos.value(pareamento).segredo), nonce,
                                QJsonDocument(carga).toJson(QJsonDocument::Compact), &ok);
  return enfileirarEnvelope(pareamento, conversa, paraB64(nonce), paraB64(selado));
}

// Stores the envelope unchecked, so one that cannot be opened, or one for an unknown pairing, can
// be queued as well.
QString CaixaDoExecutorFalsa::enfileirarEnvelope(const QString &pareamento, const QString &conversa,
                                                 const QString &nonce, const QString &ciphertext) {
  Tarefa t;
  // Tasks are flagged when done and never removed, so the list size keeps ids unique: the first is
  // tarefa-1, the next tarefa-2.
  t.id = QStringLiteral("tarefa-%1").arg(_tarefas.size() + 1);
  t.pareamento = pareamento;
  t.conversa = conversa;
  t.nonce = nonce;
  t.ciphertext = ciphertext;
  _tarefas << t;
  return t.id;
}

// An empty object can also mean that the text opened but was not a JSON object. The recorded proof
// verdict is not consulted.
QJsonObject CaixaDoExecutorFalsa::abrir(const Conclusao &c) const {
  bool ok = false;
  const QByteArray claro =
      gcm(false, chave(kRotuloDaCifra, pareamentos.value(c.pareamento).segredo), deB64(c.nonce), deB64(c.ciphertext), &ok);
  return ok ? QJsonDocument::fromJson(claro).object() : QJsonObject();
}

// The default check reads chaveDaConta through this at call time, so a changed key applies to the
// next call, but a copied object would still consult the original. The minute is whole minutes
// since the epoch: 90000 ms gives 1.
CaixaDoExecutorFalsa::CaixaDoExecutorFalsa()
    : chaveConfere([this](const QByteArray &autorizacao, const QString &) { return autorizacao == chaveDaConta; }),
      minuto([] { return QDateTime::currentMSecsSinceEpoch() / 60000; }) {}

// The route handlers keep this, so the object must outlive the server's use of them.
CaixaDoExecutorFalsa::CaixaDoExecutorFalsa(QHttpServer &http) : CaixaDoExecutorFalsa() {
  auto responder = [this](const QByteArray &metodo, const QStringList &s, const QHttpServerRequest &req) {
    const Resposta r = atender(metodo, s, req.query(), autorizacao(req), req.body());
    if (r.corpo.isEmpty()) return QHttpServerResponse(QHttpServerResponder::StatusCode(r.status));
    return QHttpServerResponse("application/json", r.corpo, QHttpServerResponder::StatusCode(r.status));
  };
  http.route(QStringLiteral("/v1/qb/executor-pairings/<arg>/accept"), QHttpServerRequest::Method::Post,
             [responder](const QString &id, const QHttpServerRequest &req) {
               return responder("POST", {id, QStringLiteral("accept")}, req);
             });
  http.route(QStringLiteral("/v1/qb/executor-pairings/<arg>/tasks"), QHttpServerRequest::Method::Get,
             [responder](const QString &id, const QHttpServerRequest &req) {
               return responder("GET", {id, QStringLiteral("tasks")}, req);
             });
  http.route(QStringLiteral("/v1/qb/executor-pairings/<arg>/tasks/<arg>/complete"), QHttpServerRequest::Method::Post,
             [responder](const QString &id, const QString &tarefa, const QHttpServerRequest &req) {
               return responder("POST", {id, QStringLiteral("tasks"), tarefa, QStringLiteral("complete")}, req);
             });
  http.route(QStringLiteral("/v1/qb/executor-pairings/<arg>"), QHttpServerRequest::Method::Delete,
             [responder](const QString &id, const QHttpServerRequest &req) { return responder("DELETE", {id}, req); });
}

CaixaDoExecutorFalsa::Resposta CaixaDoExecutorFalsa::atender(const QByteArray &metodo, const QStringList &s,
                                                             const QUrlQuery &q, const QByteArray &autorizacao,
                                                             const QByteArray &corpoBruto) {
  auto json = [](const QJsonObject &o, int status = 200) {
    return Resposta{status, QJsonDocument(o).toJson(QJsonDocument::Compact)};
  };
  auto erro = [&json](const char *mensagem, int status) {
    return json(QJsonObject{{QStringLiteral("error"),
                             QJsonObject{{QStringLiteral("message"), QString::fromLatin1(mensagem)}}}},
                status);
  };
  if (s.isEmpty()) return {};
  const QString id = s[0];
  const bool aceite = s.size() == 2 && s[1] == u"accept" && metodo == "POST";
  const bool consulta = s.size() == 2 && s[1] == u"tasks" && metodo == "GET";
  const bool conclusao = s.size() == 4 && s[1] == u"tasks" && s[3] == u"complete" && metodo == "POST";
  const bool revogacao = s.size() == 1 && metodo == "DELETE";
  // Path and verb are settled before the key, so a foreign path gets status 0 whatever its
  // authorization.
  if (!aceite && !consulta && !conclusao && !revogacao) return {};
  if (!chaveConfere(autorizacao, id)) return erro("sem conta", 401);
  if (aceite) {
    const QJsonObject corpo = QJsonDocument::fromJson(corpoBruto).object();
    _aceites << corpo;
    if (!pareamentos.contains(id)) return erro("pareamento desconhecido", 404);
    Pareamento &p = pareamentos[id];
    // The forced state is only reported: the pairing's own state and device stay as they were.
    if (!estadoForcadoDoAceite.isEmpty()) return json(QJsonObject{{QStringLiteral("state"), estadoForcadoDoAceite}});
    if (corpo.value(QStringLiteral("secret")).toString() != p.segredo) return erro("segredo errado", 403);
    p.estado = QStringLiteral("accepted");
    // Polls must name this same device from now on; another accept with the right secret replaces
    // it.
    p.aparelho = corpo.value(QStringLiteral("device_id")).toString();
    QJsonObject r{{QStringLiteral("state"), p.estado}};
    if (p.expiraEm) r.insert(QStringLiteral("expires_at"), double(p.expiraEm));
    if (!p.conversa.isEmpty()) r.insert(QStringLiteral("conversation_id"), p.conversa);
    return json(r);
  }
  if (consulta) {
    Consulta c;
    c.pareamento = id;
    c.aparelho = q.queryItemValue(QStringLiteral("device_id"), QUrl::FullyDecoded);
    c.balde = q.queryItemValue(QStringLiteral("bucket"), QUrl::FullyDecoded);
    const QString recebida = q.queryItemValue(QStringLiteral("proof"), QUrl::FullyDecoded);
    // An unknown id gives a default pairing, whose pending state makes the poll fail below.
    const Pareamento p = pareamentos.value(id);
    // The minute may have turned between the two clocks.
    const qint64 agora = minuto();
    const qint64 balde = c.balde.toLongLong();
    // At minute 1000, buckets 1000 and 999 pass while 998 and 1001 fail. The proof covers the
    // bucket as received text, for example poll|p1|d1|1000.
    c.provaConfere = p.estado == u"accepted" && c.aparelho == p.aparelho && !recebida.isEmpty() &&
                     (balde == agora || balde == agora - 1) &&
                     recebida == prova(QStringLiteral("poll|") + id + QLatin1Char('|') + c.aparelho + QLatin1Char('|') +
                                           c.balde,
                                       p.segredo);
    _consultas << c;
    if (!c.provaConfere) return erro("prova recusada", 403);
    QJsonArray lista;
    // Listing does not consume a task: it comes back on each valid poll until it is completed.
    for (const Tarefa &t : _tarefas)
      if (t.pareamento == id && !t.concluida)
        lista.append(QJsonObject{{QStringLiteral("id"), t.id},
                                 {QStringLiteral("nonce"), t.nonce},
                                 {QStringLiteral("ciphertext"), t.ciphertext},
                                 {QStringLiteral("conversation_id"), t.conversa}});
    if (respostaNua) return Resposta{200, QJsonDocument(lista).toJson(QJsonDocument::Compact)};
    return json(QJsonObject{{QStringLiteral("data"), lista}});
  }
  if (conclusao) {
    const QString tarefa = s[2];
    const QJsonObject corpo = QJsonDocument::fromJson(corpoBruto).object();
    Conclusao c;
    c.pareamento = id;
    c.tarefa = tarefa;
    c.nonce = corpo.value(QStringLiteral("nonce")).toString();
    c.ciphertext = corpo.value(QStringLiteral("ciphertext")).toString();
    c.prova = corpo.value(QStringLiteral("proof")).toString();
    c.falhou = corpo.value(QStringLiteral("failed")).toBool();
    // The signed text looks like result|tarefa-1|nonce|digest, which ties a result to its task and
    // its envelope.
    c.provaConfere = c.prova == prova(QStringLiteral("result|") + tarefa + QLatin1Char('|') + c.nonce +
                                          QLatin1Char('|') + digest(c.ciphertext),
                                      pareamentos.value(id).segredo);
    _conclusoes << c;
    if (!c.provaConfere) return erro("prova recusada", 403);
    // Completing an unknown or already finished task changes nothing here and still answers ok.
    for (Tarefa &t : _tarefas)
      if (t.pareamento == id && t.id == tarefa) t.concluida = true;
    return json(QJsonObject{{QStringLiteral("ok"), true}});
  }
  // Only a revocation gets this far. The id is noted even if unknown, and contains keeps the
  // subscript from creating a pairing for it.
  _revogados << id;
  if (pareamentos.contains(id)) pareamentos[id].estado = QStringLiteral("revoked");
  return Resposta{204, {}};
}
