/*
 * Answers the connection routes of an HTTP API from state held in memory, so that a client can be
 * driven through connecting and disconnecting services. Routes registered through the local helper
 * in rotear record the request, check the key, then give the next scripted answer or, failing
 * that, their own. Their own answers read and change the lists of skills and connectors, so one
 * call affects what later ones show. For Google and GitHub, a start call resets a counter and the
 * following status calls count it up until the connection is marked as made.
 */
#include "tools/servico/conexoes_falsas.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

namespace {

// The default serves GET; the routes registered below accept only GET, POST and DELETE.
QByteArray metodoDe(const QHttpServerRequest &req) {
  switch (req.method()) {
  case QHttpServerRequest::Method::Post: return QByteArrayLiteral("POST");
  case QHttpServerRequest::Method::Delete: return QByteArrayLiteral("DELETE");
  case QHttpServerRequest::Method::Put: return QByteArrayLiteral("PUT");
  default: return QByteArrayLiteral("GET");
  }
}

QByteArray corpoDe(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

ConexoesFalsas::Resposta erro(int status, const QString &mensagem) {
  return {status, corpoDe({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), mensagem}}}})};
}

ConexoesFalsas::Resposta ok(const QJsonObject &o = {{QStringLiteral("ok"), true}}) { return {200, corpoDe(o)}; }

// The port must be a JSON number: the string "993" is refused, and so are 0, 65536 and a fraction
// such as 993.5, for which toInteger falls back to 0.
bool portaBoa(const QJsonValue &v) { return v.isDouble() && v.toInteger() >= 1 && v.toInteger() <= 65535; }

// Routes are registered under this prefix and recorded paths are cut by its length, so both uses
// must stay in step.
constexpr const char *kPrefixo = "/v1/qb";

} // namespace

// The route is written as method, space and path without the prefix: "GET /google" finds requests
// to /v1/qb/google. The match is exact, the query plays no part, and the order of arrival is kept.
QList<ConexoesFalsas::Pedido> ConexoesFalsas::pedidosDe(const QString &rota) const {
  QList<Pedido> r;
  for (const Pedido &p : pedidos)
    if (QString::fromLatin1(p.metodo) + u' ' + p.caminho.mid(int(qstrlen(kPrefixo))) == rota) r << p;
  return r;
}

// May move the responder away, so the caller must not use it after this call.
void ConexoesFalsas::_responder(const Resposta &r, QHttpServerResponder &resp) {
  if (r.calada) {
    // Holding the responder without writing leaves the request open, and the client keeps waiting.
    _caladas.push_back(std::move(resp));
    return;
  }
  if (r.atrasoMs <= 0) {
    resp.write(r.corpo, "application/json", QHttpServerResponder::StatusCode(r.status));
    return;
  }
  // A responder can be moved but not copied; the shared pointer lets the timer's callback own it
  // until it writes.
  auto depois = std::make_shared<QHttpServerResponder>(std::move(resp));
  // With the server as context object, the callback is dropped if the server is destroyed before
  // the delay ends.
  QTimer::singleShot(r.atrasoMs, _http, [depois, r] {
    depois->write(r.corpo, "application/json", QHttpServerResponder::StatusCode(r.status));
  });
}

// Each call uses up one scripted answer: with two queued, the third request gets the route's own
// answer. When this returns false the responder is untouched and the caller must still answer.
bool ConexoesFalsas::_roteirizada(const QString &rota, QHttpServerResponder &resp) {
  auto it = roteiro.find(rota);
  if (it == roteiro.end() || it->empty()) return false;
  // Copied because pop_front destroys the element.
  const Resposta r = it->front();
  it->pop_front();
  _responder(r, resp);
  return true;
}

// Sets the connection state of each skill whose id the predicate accepts. An account is written
// only when one is given, so connecting without one keeps the old value, while disconnecting
// removes it.
void ConexoesFalsas::_marcar(const std::function<bool(const QString &)> &qual, bool conectado, const QString &conta) {
  for (qsizetype i = 0; i < habilidades.size(); ++i) {
    QJsonObject e = habilidades[i].toObject();
    if (!qual(e.value(QStringLiteral("id")).toString())) continue;
    e[QStringLiteral("conectado")] = conectado;
    if (conectado && !conta.isEmpty()) e[QStringLiteral("conta")] = conta;
    if (!conectado) e.remove(QStringLiteral("conta"));
    // toObject returned a copy, so the change is lost unless it is stored back; the other loops
    // over these arrays do the same.
    habilidades[i] = e;
  }
}

// A GET and a successful POST both answer the full list, so the caller sees the new state at once.
ConexoesFalsas::Resposta ConexoesFalsas::_habilidades(const QHttpServerRequest &req) {
  if (req.method() == QHttpServerRequest::Method::Post) {
    const QJsonObject pedido = QJsonDocument::fromJson(req.body()).object();
    const QString id = pedido.value(QStringLiteral("id")).toString();
    bool achou = false;
    for (qsizetype i = 0; i < habilidades.size(); ++i) {
      QJsonObject e = habilidades[i].toObject();
      if (e.value(QStringLiteral("id")).toString() != id) continue;
      // A missing or non-boolean "ligar" counts as false and switches the skill off.
      e[QStringLiteral("ligada")] = pedido.value(QStringLiteral("ligar")).toBool();
      habilidades[i] = e;
      achou = true;
    }
    if (!achou) return erro(404, QStringLiteral("Habilidade não encontrada."));
  }
  return ok({{QStringLiteral("data"), habilidades}});
}

// The counter is the caller's own, passed by reference so that it survives between calls. With a
// limit of 3, the first two checks answer false and the third answers true and marks the skills; a
// limit of 0 never connects.
ConexoesFalsas::Resposta ConexoesFalsas::_estado(int &checagens, int limite, const QString &prefixo,
                                                  const QString &conta) {
  ++checagens;
  const bool conectado = limite > 0 && checagens >= limite;
  if (conectado) _marcar([prefixo](const QString &id) { return id.startsWith(prefixo); }, true, conta);
  return ok({{QStringLiteral("conectado"), conectado}});
}

// Works on the entry with id "whatsapp"; without one, nothing is validated or changed and the
// answer is still ok.
ConexoesFalsas::Resposta ConexoesFalsas::_whatsapp(const QHttpServerRequest &req) {
  for (qsizetype i = 0; i < habilidades.size(); ++i) {
    QJsonObject e = habilidades[i].toObject();
    if (e.value(QStringLiteral("id")).toString() != u"whatsapp") continue;
    QJsonArray numeros = e.value(QStringLiteral("numeros")).toArray();
    if (req.method() == QHttpServerRequest::Method::Post) {
      const QJsonObject p = QJsonDocument::fromJson(req.body()).object();
      const QString numero = p.value(QStringLiteral("numero")).toString();
      const QString id = p.value(QStringLiteral("phone_number_id")).toString();
      if (numero.isEmpty() || id.isEmpty() || p.value(QStringLiteral("token")).toString().isEmpty())
        return erro(400, QStringLiteral("Informe o número, o Phone Number ID e o token permanente."));
      // The hint keeps the last four characters, so a number ending in 1234 shows "1234".
      numeros.append(QJsonObject{{QStringLiteral("phone_number_id"), id},
                                 {QStringLiteral("nome"), QStringLiteral("WhatsApp")},
                                 {QStringLiteral("pista"), numero.right(4)}});
    } else {
      const QString id = QUrlQuery(req.url()).queryItemValue(QStringLiteral("phone_number_id"), QUrl::FullyDecoded);
      QJsonArray restam;
      // Keeps the numbers whose id differs from the one given. Without an id the condition fails
      // for each of them, and all are removed.
      for (const QJsonValue &n : numeros)
        if (!id.isEmpty() && n.toObject().value(QStringLiteral("phone_number_id")).toString() != id) restam.append(n);
      numeros = restam;
    }
    e[QStringLiteral("numeros")] = numeros;
    // The connection follows the list: it is on while at least one number remains.
    e[QStringLiteral("conectado")] = !numeros.isEmpty();
    habilidades[i] = e;
  }
  return ok();
}

// The handlers keep this, and delayed answers use the stored server, so this object must live as
// long as requests can arrive.
void ConexoesFalsas::rotear(QHttpServer &http) {
  _http = &http;
  // Each route: recorded, refused without the expected key, then the
  // scripted answer or its own.
  const auto rota = [this, &http](const char *caminho, QHttpServerRequest::Methods metodos,
                                  std::function<Resposta(const QHttpServerRequest &)> propria) {
    http.route(QLatin1String(kPrefixo) + QLatin1String(caminho), metodos,
               [this, propria](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 Pedido p;
                 p.metodo = metodoDe(req);
                 p.caminho = req.url().path(QUrl::FullyEncoded);
                 p.consulta = req.url().query(QUrl::FullyEncoded);
                 p.corpo = req.body();
                 for (const auto &h : req.headers())
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) p.autorizacao = h.second;
                 // Recorded before the key check, so refused requests appear in the list as well.
                 pedidos << p;
                 // An empty key turns the check off.
                 if (!chave.isEmpty() && p.autorizacao != "Bearer " + chave) {
                   _responder(erro(401, QStringLiteral("Sessão expirada.")), resp);
                   return;
                 }
                 const QString nome = QString::fromLatin1(p.metodo) + u' ' + p.caminho.mid(int(qstrlen(kPrefixo)));
                 // A scripted answer replaces the route's own handler entirely, so the counters
                 // and lists that handler would change stay as they are.
                 if (_roteirizada(nome, resp)) return;
                 _responder(propria(req), resp);
               });
  };
  using M = QHttpServerRequest::Method;
  rota("/skills", M::Get | M::Post, [this](const QHttpServerRequest &req) { return _habilidades(req); });
  rota("/google/iniciar", M::Post, [this](const QHttpServerRequest &) {
    // A new attempt starts counting from zero; otherwise checks from an earlier attempt would
    // shorten the wait.
    _checagensGoogle = 0;
    return ok({{QStringLiteral("url"), urlGoogle}});
  });
  rota("/google", M::Get | M::Delete, [this](const QHttpServerRequest &req) {
    if (req.method() == M::Get) return _estado(_checagensGoogle, checagensGoogle, QStringLiteral("google_"), contaGoogle);
    _marcar([](const QString &id) { return id.startsWith(QLatin1String("google_")); }, false);
    return ok();
  });
  rota("/github/iniciar", M::Post, [this](const QHttpServerRequest &) {
    _checagensGithub = 0;
    return ok({{QStringLiteral("url"), urlGithub}});
  });
  rota("/github", M::Get | M::Delete, [this](const QHttpServerRequest &req) {
    if (req.method() == M::Get) return _estado(_checagensGithub, checagensGithub, QStringLiteral("github"), QStringLiteral("ana-dev"));
    _marcar([](const QString &id) { return id.startsWith(QLatin1String("github")); }, false);
    return ok();
  });
  rota("/email", M::Post | M::Delete, [this](const QHttpServerRequest &req) {
    const auto qual = [](const QString &id) { return id == u"email_privado"; };
    if (req.method() == M::Delete) {
      _marcar(qual, false);
      return ok();
    }
    const QJsonObject p = QJsonDocument::fromJson(req.body()).object();
    // Ports are checked before the password, so a request wrong in both gets the port message.
    if (!portaBoa(p.value(QStringLiteral("imap_port"))) || !portaBoa(p.value(QStringLiteral("smtp_port"))))
      return erro(400, QStringLiteral("A porta precisa ficar entre 1 e 65535."));
    if (p.value(QStringLiteral("password")).toString().isEmpty())
      return erro(400, QStringLiteral("O servidor de e-mail recusou o usuário ou a senha."));
    _marcar(qual, true, p.value(QStringLiteral("email")).toString());
    return ok();
  });
  rota("/database", M::Post | M::Delete, [this](const QHttpServerRequest &req) {
    const auto qual = [](const QString &id) { return id == u"database_read"; };
    if (req.method() == M::Delete) {
      _marcar(qual, false);
      return ok();
    }
    const QJsonObject p = QJsonDocument::fromJson(req.body()).object();
    if (!portaBoa(p.value(QStringLiteral("port")))) return erro(400, QStringLiteral("A porta precisa ficar entre 1 e 65535."));
    if (p.value(QStringLiteral("host")).toString().isEmpty())
      return erro(400, QStringLiteral("Não consegui alcançar o banco: informe o servidor."));
    const QString rotulo = p.value(QStringLiteral("label")).toString();
    // The account shown is the label, or the host when no label was given.
    _marcar(qual, true, rotulo.isEmpty() ? p.value(QStringLiteral("host")).toString() : rotulo);
    return ok();
  });
  rota("/whatsapp", M::Post | M::Delete, [this](const QHttpServerRequest &req) { return _whatsapp(req); });
  rota("/whatsapp/coexistencia/iniciar", M::Post, [this](const QHttpServerRequest &) {
    return ok({{QStringLiteral("url"), urlCoexistencia}, {QStringLiteral("state"), estadoCoexistencia}});
  });
  rota("/whatsapp/coexistencia/status", M::Get, [this](const QHttpServerRequest &) {
    if (coexistencia.empty()) return ok({{QStringLiteral("status"), QStringLiteral("pending")}});
    const QByteArray r = coexistencia.front();
    // The last answer stays in the queue and repeats: with A and B queued, the checks get A, B, B
    // and so on.
    if (coexistencia.size() > 1) coexistencia.pop_front();
    return Resposta{200, r};
  });
  rota("/conectores", M::Get, [this](const QHttpServerRequest &) {
    QJsonArray resposta;
    for (qsizetype i = 0; i < conectores.size(); ++i) {
      // Entries that are not objects are passed on unchanged, since toObject would turn them into
      // empty objects.
      if (!conectores[i].isObject()) {
        resposta.append(conectores[i]);
        continue;
      }
      QJsonObject c = conectores[i].toObject();
      // take removes the internal marker from both the answer and the stored entry, so clients
      // never see it and it acts only once.
      const bool iniciado = c.take(QStringLiteral("_iniciado")).toBool();
      // Appended before the state changes: after a start, the first list still shows the old state
      // and the second shows the connector as connected.
      resposta.append(c);
      // What was started is authorised by the time the list is asked again.
      if (iniciado && conectorAutoriza) c[QStringLiteral("conectado")] = true;
      conectores[i] = c;
    }
    return ok({{QStringLiteral("conectores"), resposta}});
  });
  // Applies a change to each connector with this slug; an unknown slug changes nothing. The
  // handlers below capture it by value because they outlive this local variable.
  const auto marcarConector = [this](const QString &slug, const std::function<void(QJsonObject &)> &mudar) {
    for (qsizetype i = 0; i < conectores.size(); ++i) {
      QJsonObject c = conectores[i].toObject();
      if (!conectores[i].isObject() || c.value(QStringLiteral("slug")).toString() != slug) continue;
      mudar(c);
      conectores[i] = c;
    }
  };
  // The slug arrives as an extra handler argument, which the helper's signature has no place for,
  // so this route registers itself and records its own request.
  http.route(QLatin1String(kPrefixo) + QStringLiteral("/conectores/<arg>/iniciar"), M::Post,
             [this, marcarConector](const QString &slug, const QHttpServerRequest &req, QHttpServerResponder &&resp) {
               pedidos << Pedido{"POST", req.url().path(QUrl::FullyEncoded), {}, req.body(), {}};
               if (urlConector.isEmpty()) {
                 // The failure travels as a normal 200 answer with an "erro" field, and the
                 // connector is not marked as started.
                 _responder(ok({{QStringLiteral("erro"), erroDoConector}}), resp);
                 return;
               }
               // Only notes the start; the list route turns this marker into a connection.
               marcarConector(slug, [](QJsonObject &c) { c[QStringLiteral("_iniciado")] = true; });
               _responder(ok({{QStringLiteral("url"), urlConector}}), resp);
             });
  http.route(QLatin1String(kPrefixo) + QStringLiteral("/conectores/<arg>"), M::Delete,
             [this, marcarConector](const QString &slug, const QHttpServerRequest &req, QHttpServerResponder &&resp) {
               pedidos << Pedido{"DELETE", req.url().path(QUrl::FullyEncoded), {}, req.body(), {}};
               marcarConector(slug, [](QJsonObject &c) { c[QStringLiteral("conectado")] = false; });
               _responder(ok(), resp);
             });
}
