/*
 * Creates throwaway TLS certificates by running openssl, and answers executor calls over HTTP from
 * scripted state. The constructor registers the routes; one of the two listening methods must then
 * run before `endpoint` can give a usable address. The main route records each request, emits the
 * signal and asks `_responder` for the body, the status and the fault it took from `falhas`.
 * `_responder` checks the token and protocol, then reads or changes `_execucoes` according to the
 * method. Redirects and delays are carried out by the route, while the other faults shape what
 * `_responder` returns. The public settings are read at each request, so a change applies from the
 * next one.
 */
#include "tools/executor/executor_falso.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QProcess>
#include <QSslServer>
#include <QTimer>

namespace {

// An unreadable file gives empty bytes; these parse to a null certificate or key, which `gerar`
// reports as an error.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs in `pasta`, so the bare file names in the arguments resolve there. `erro` is written only
// on failure, with the command line and what openssl printed; a program that can't start or
// exceeds 60 s counts as a failure.
bool rodarOpenssl(const QString &pasta, const QStringList &argumentos, QString &erro) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("openssl"), argumentos);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    erro = QStringLiteral("openssl ") + argumentos.join(u' ') + QStringLiteral(": ") +
           QString::fromUtf8(p.readAllStandardError());
    return false;
  }
  return true;
}

QByteArray compacto(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// `conteudo` goes under "result" or "error" depending on `ok`, so an answer built here never
// carries both.
QJsonObject resposta(bool ok, const QJsonValue &conteudo) {
  QJsonObject r{{QStringLiteral("protocol"), ExecutorFalso::kProtocolo}, {QStringLiteral("ok"), ok}};
  r.insert(ok ? QStringLiteral("result") : QStringLiteral("error"), conteudo);
  return r;
}

} // namespace

// The three openssl runs depend on each other's files: the first makes ca.key and ca.pem, the
// second servidor.key and servidor.csr, and the third signs that request with the CA. The && chain
// stops at the first failure, leaving its message in `erro`.
CertificadosDeTeste CertificadosDeTeste::gerar(const QString &pasta, const QStringList &nomes) {
  CertificadosDeTeste c;
  QDir().mkpath(pasta);
  // Shared by both key-making runs. -nodes leaves the keys unencrypted, so they can be loaded
  // below without a passphrase.
  const QStringList curva = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  // The extensions are given to the signing step through a file, since `openssl x509 -req` doesn't
  // by default copy those of the request.
  QFile extensoes(QDir(pasta).filePath(QStringLiteral("servidor.ext")));
  QStringList alternativos;
  for (const QString &n : nomes) alternativos << n;
  if (!extensoes.open(QIODevice::WriteOnly)) {
    c.erro = QStringLiteral("não consegui escrever servidor.ext");
    return c;
  }
  extensoes.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
                  "subjectAltName=" + alternativos.join(u',').toUtf8() + "\n");
  extensoes.close();
  // Keeps what follows the first colon: DNS:localhost gives localhost as the common name.
  const QString primeiro = nomes.isEmpty() ? QStringLiteral("localhost") : nomes.first().section(u':', 1);
  const bool ok =
      rodarOpenssl(pasta,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new")} + curva +
                       QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                   QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                   QStringLiteral("-subj"), QStringLiteral("/CN=Autoridade de teste Vexora"),
                                   QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                   QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   c.erro) &&
      rodarOpenssl(pasta,
                   QStringList{QStringLiteral("req"), QStringLiteral("-new")} + curva +
                       QStringList{QStringLiteral("-keyout"), QStringLiteral("servidor.key"), QStringLiteral("-out"),
                                   QStringLiteral("servidor.csr"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=") + primeiro},
                   c.erro) &&
      rodarOpenssl(pasta,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("servidor.csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("servidor.pem"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    QStringLiteral("servidor.ext")},
                   c.erro);
  if (!ok) return c;
  c.autoridade = QSslCertificate(lerArquivo(QDir(pasta).filePath(QStringLiteral("ca.pem"))), QSsl::Pem);
  c.servidor = QSslCertificate(lerArquivo(QDir(pasta).filePath(QStringLiteral("servidor.pem"))), QSsl::Pem);
  c.chave = QSslKey(lerArquivo(QDir(pasta).filePath(QStringLiteral("servidor.key"))), QSsl::Ec, QSsl::Pem);
  // openssl can succeed and a file still fail to load, so each object is checked before the result
  // goes back without an error.
  if (c.autoridade.isNull() || c.servidor.isNull() || c.chave.isNull()) c.erro = QStringLiteral("PEM ilegível");
  return c;
}

ExecutorFalso::ExecutorFalso(QObject *parent) : QObject(parent), _http(std::make_unique<QHttpServer>()) {
  // The byte sizes are doubles because they exceed a 32-bit int; 4294967296.0 is 4 × 1024³ and is
  // held exactly.
  capacidades = QJsonObject{
      {QStringLiteral("name"), QStringLiteral("Executor de teste")},
      {QStringLiteral("platforms"), QJsonArray{QStringLiteral("linux"), QStringLiteral("windows")}},
      {QStringLiteral("concurrencyLimit"), 2},
      {QStringLiteral("costEstimate"), true},
      {QStringLiteral("artifacts"), true},
      {QStringLiteral("cancellation"), true},
      {QStringLiteral("executorVersion"), QStringLiteral("1.4.0")},
      {QStringLiteral("system"), QStringLiteral("linux")},
      {QStringLiteral("architecture"), QStringLiteral("x86_64")},
      {QStringLiteral("maxMinutes"), 120},
      {QStringLiteral("cpuPerJob"), 2},
      {QStringLiteral("memoryPerJobBytes"), 4294967296.0},
      {QStringLiteral("diskPerJobBytes"), 10737418240.0},
      {QStringLiteral("freeDiskBytes"), 53687091200.0},
  };
  _rotas();
}

// Defined here because the header only forward-declares QHttpServer, and destroying the unique_ptr
// needs the complete type.
ExecutorFalso::~ExecutorFalso() = default;

quint16 ExecutorFalso::ouvir(quint16 porta) {
  _tls = false;
  _host = QStringLiteral("127.0.0.1");
  _porta = _http->listen(QHostAddress::LocalHost, porta);
  return _porta;
}

// sslSetup has to come before listen, since it is the next listen that uses the certificate.
quint16 ExecutorFalso::ouvirComTls(const QSslCertificate &certificado, const QSslKey &chave, quint16 porta) {
  _tls = true;
  _host = QStringLiteral("localhost");
  _http->sslSetup(certificado, chave);
  _porta = _http->listen(QHostAddress::LocalHost, porta);
  return _porta;
}

// Needs a listening server, as the port is 0 until then. `host` changes only the URL, not the
// address the server is bound to.
QUrl ExecutorFalso::endpoint(const QString &host) const {
  QUrl u;
  u.setScheme(_tls ? QStringLiteral("https") : QStringLiteral("http"));
  u.setHost(host.isEmpty() ? _host : host);
  u.setPort(_porta);
  u.setPath(QStringLiteral("/v1/executor"));
  return u;
}

// Refused calls count too. "(redirecionado)" counts the redirects that were followed, and an empty
// name counts requests whose body had no readable method.
qsizetype ExecutorFalso::pedidosDe(const QString &metodo) const {
  qsizetype n = 0;
  for (const Pedido &p : _pedidos)
    if (p.metodo == metodo) ++n;
  return n;
}

void ExecutorFalso::_rotas() {
  _http->route(QStringLiteral("/v1/executor"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 Pedido p;
                 // HTTP header names are case-insensitive, hence the comparison.
                 for (const auto &h : req.headers()) {
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) p.autorizacao = h.second;
                   if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) p.tipoDeConteudo = h.second;
                 }
                 // A body that isn't a JSON object gives an empty one here, so the request is
                 // still recorded, with an empty method.
                 p.corpo = QJsonDocument::fromJson(req.body()).object();
                 p.metodo = p.corpo.value(QStringLiteral("method")).toString();
                 _pedidos << p;
                 // Emitted before the answer is worked out, so a directly connected slot can still
                 // queue a fault for this very request.
                 Q_EMIT pedidoRecebido(p.metodo);
                 int status = 200;
                 // The initial value equals `protocoloErrado`, but the route compares it only with
                 // `lento`, so it has no effect when no fault was queued.
                 Falha falha{};
                 const QByteArray corpo = _responder(req.body(), p, status, &falha);
                 if (status == 307) {
                   resp.write(QByteArray(), {{"Location", destinoDaRedirecao.toEncoded()}},
                              QHttpServerResponder::StatusCode::TemporaryRedirect);
                   return;
                 }
                 if (falha == Falha::lento) {
                   // The responder can only be moved and must outlive this handler, so a shared
                   // pointer carries it into the timer's callback. Only the reply is late:
                   // `_responder` has already changed the state. With `this` as context, the
                   // callback is dropped if the object is destroyed first.
                   auto guardado = std::make_shared<QHttpServerResponder>(std::move(resp));
                   QTimer::singleShot(atrasoMs, this, [guardado, corpo, status] {
                     guardado->write(corpo, "application/json", QHttpServerResponder::StatusCode(status));
                   });
                   return;
                 }
                 resp.write(corpo, "application/json", QHttpServerResponder::StatusCode(status));
               });
  // Where a redirect points: a call that arrives here was followed.
  _http->route(QStringLiteral("/v1/outro"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 // Keeps the authorization header, which shows whether the client sent its token
                 // on to the new address. No fault is consumed and no signal is emitted here.
                 Pedido p;
                 p.metodo = QStringLiteral("(redirecionado)");
                 for (const auto &h : req.headers())
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) p.autorizacao = h.second;
                 _pedidos << p;
                 resp.write(compacto(resposta(true, QJsonObject{})), "application/json",
                            QHttpServerResponder::StatusCode::Ok);
               });
}

QByteArray ExecutorFalso::_responder(const QByteArray &bruto, const Pedido &p, int &status, Falha *falhaUsada) {
  std::optional<Falha> falha;
  // Taken before the token check, so a request refused with 401 or 400 also uses up its fault.
  if (!falhas.empty()) {
    falha = falhas.front();
    falhas.pop_front();
    *falhaUsada = *falha;
  }
  if (!token.isEmpty() && p.autorizacao != "Bearer " + token) {
    status = 401;
    return compacto(resposta(false, QStringLiteral("unauthorized")));
  }
  const QJsonDocument doc = QJsonDocument::fromJson(bruto);
  if (!doc.isObject() || p.corpo.value(QStringLiteral("protocol")).toString() != kProtocolo) {
    status = 400;
    return compacto(resposta(false, QStringLiteral("bad request")));
  }
  // This and the fault answers just below return before the method is looked at, so no execution
  // is created or advanced.
  if (falha == Falha::erro500) {
    status = 500;
    return compacto(resposta(false, QStringLiteral("internal error")));
  }
  if (falha == Falha::redirecao) {
    status = 307;
    return {};
  }
  // The bytes ff and fe never occur in valid UTF-8; the rest of the text is well-formed JSON.
  if (falha == Falha::naoUtf8) return QByteArray("{\"protocol\":\"vexora.executor.v1\",\"ok\":true,\"x\":\"\xff\xfe\"}");
  if (falha == Falha::naoObjeto) return QByteArrayLiteral("[1,2,3]");
  if (falha == Falha::recusa) return compacto(resposta(false, QStringLiteral("Fila cheia.")));

  QJsonObject resultado;
  const QString id = p.corpo.value(QStringLiteral("executionId")).toString();
  // The pointer leads into `_execucoes` and is good only until the list changes.
  auto achar = [this](const QString &id) -> Execucao * {
    for (Execucao &e : _execucoes)
      if (e.id == id) return &e;
    return nullptr;
  };
  auto estadoDe = [this](const Execucao &e) {
    if (e.cancelada) return QStringLiteral("cancelada");
    // Clamped to the last state: step 5 with three states reads index 2. With an empty
    // `progressao` the index is -1 and `value` gives an empty string.
    return progressao.value(std::min<int>(e.passo, int(progressao.size()) - 1));
  };
  auto descrever = [&](const Execucao &e) {
    const QString estado = estadoDe(e);
    int posicao = 0;
    if (estado == u"aguardando")
      for (const Execucao &x : _execucoes) {
        // Counts waiting executions up to and including this one, so positions start at 1 and 0
        // means not waiting. If exe-1 is running while exe-2 and exe-3 wait, exe-3 gets 2.
        if (!x.cancelada && estadoDe(x) == u"aguardando") ++posicao;
        if (x.id == e.id) break;
      }
    return QJsonObject{{QStringLiteral("id"), e.id},
                       {QStringLiteral("state"), estado},
                       {QStringLiteral("estimatedCostCents"), double(daEstimativa ? estimativa : 0)},
                       {QStringLiteral("queuePosition"), posicao},
                       {QStringLiteral("eventsUrl"), QString(endpoint().toString() + QStringLiteral("/events/") + e.id)}};
  };

  if (p.metodo == u"capabilities") {
    resultado = capacidades;
  } else if (p.metodo == u"execution.estimate") {
    // Without an estimate the key is absent here, whereas `descrever` reports 0.
    if (daEstimativa) resultado.insert(QStringLiteral("estimatedCostCents"), double(estimativa));
  } else if (p.metodo == u"execution.submit") {
    const QJsonObject pedido = p.corpo.value(QStringLiteral("execution")).toObject();
    if (pedido.value(QStringLiteral("id")).toString().isEmpty())
      return compacto(resposta(false, QStringLiteral("execution without id")));
    Execucao e;
    // Ids follow the list's length (exe-1, exe-2) and stay unique because entries are never
    // removed. Later calls must send this id as "executionId"; the client's own id stays in
    // `pedido`.
    e.id = QStringLiteral("exe-%1").arg(_execucoes.size() + 1);
    e.pedido = pedido;
    // Appended before `descrever`, which finds the queue position by walking the list.
    _execucoes << e;
    resultado = descrever(e);
    // The execution is already stored, so it exists although the answer doesn't name it.
    if (falha == Falha::semId) resultado.remove(QStringLiteral("id"));
  } else if (p.metodo == u"execution.status") {
    Execucao *e = achar(id);
    if (!e) return compacto(resposta(false, QStringLiteral("unknown execution")));
    // Advances before describing: with the default states, submit answers aguardando, the first
    // status call rodando, and the second and later ones concluida. A cancelled execution keeps
    // its step.
    if (!e->cancelada) e->passo = std::min<int>(e->passo + 1, int(progressao.size()) - 1);
    resultado = descrever(*e);
    if (falha == Falha::numerosEmTexto) {
      resultado.insert(QStringLiteral("estimatedCostCents"), QString::number(estimativa));
      resultado.insert(QStringLiteral("queuePosition"), QStringLiteral("3"));
    }
    if (falha == Falha::estadoDesconhecido) resultado.insert(QStringLiteral("state"), QStringLiteral("evaporou"));
  } else if (p.metodo == u"execution.cancel") {
    Execucao *e = achar(id);
    if (!e) return compacto(resposta(false, QStringLiteral("unknown execution")));
    // The current state isn't checked, so a finished execution also turns to cancelada. Repeating
    // the call succeeds again with an empty result.
    e->cancelada = true;
  } else if (p.metodo == u"execution.artifacts") {
    if (!achar(id)) return compacto(resposta(false, QStringLiteral("unknown execution")));
    // The same list is returned for every known execution, whatever its state.
    resultado.insert(QStringLiteral("items"), artefatos);
  } else {
    return compacto(resposta(false, QStringLiteral("unknown method")));
  }

  QJsonObject r = resposta(true, resultado);
  // Only successful answers get this far; a refusal above returns unchanged, with the fault
  // already spent.
  if (falha == Falha::protocoloErrado) r.insert(QStringLiteral("protocol"), QStringLiteral("vexora.executor.v0"));
  if (falha == Falha::semProtocolo) r.remove(QStringLiteral("protocol"));
  QByteArray corpo = compacto(r);
  if (falha == Falha::corpoExato) {
    // {"protocol":…,"ok":true,"result":{…,"preenchimento":"xxx…"}} of the asked size.
    r.insert(QStringLiteral("preenchimento"), QString());
    corpo = compacto(r);
    // Each x adds exactly one byte. If the body with an empty filler has 200 bytes and 1048576 are
    // asked for, 1048376 are added. A target below the current size leaves the body as it is,
    // longer than asked.
    const qint64 falta = tamanhoDoCorpo - corpo.size();
    if (falta > 0) {
      r.insert(QStringLiteral("preenchimento"), QString(falta, u'x'));
      corpo = compacto(r);
    }
  }
  return corpo;
}
