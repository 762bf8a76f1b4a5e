#include "tools/servico/nuvem_ssh_falsa.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QWebSocket>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

QByteArray autorizacaoDe(const QHttpServerRequest &req) {
  for (const auto &h : req.headers())
    if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

QHttpServerResponse json(const QJsonObject &o, int status = 200) {
  return QHttpServerResponse("application/json", QJsonDocument(o).toJson(QJsonDocument::Compact),
                             QHttpServerResponder::StatusCode(status));
}

QHttpServerResponse vazio(int status) {
  return QHttpServerResponse("application/json", QByteArrayLiteral("{}"), QHttpServerResponder::StatusCode(status));
}

} // namespace

NuvemSshFalsa::NuvemSshFalsa(QHttpServer &http, QObject *parent) : QObject(parent), _http(http) {
  auto registrar = [this](const QHttpServerRequest &req) {
    pedidos << Pedido{req.url().path() + (req.url().hasQuery() ? u'?' + req.url().query() : QString()),
                      autorizacaoDe(req), req.body()};
    return autorizacaoDe(req) == "Bearer " + chaveDaConta.toUtf8();
  };
  _http.route(QStringLiteral("/ssh-nuvem/sessoes"), QHttpServerRequest::Method::Get,
              [this, registrar](const QHttpServerRequest &req) {
                if (!registrar(req)) return vazio(401);
                QJsonArray lista;
                for (const QString &id : std::as_const(_ordem)) {
                  const Sessao &s = *_sessoes.value(id);
                  QJsonObject o{{"conexao_id", s.conexaoId}, {"host", s.host}, {"usuario", s.usuario},
                                {"porta", s.porta},         {"estado", s.estado}, {"erro", s.erro}};
                  lista.append(o);
                }
                return json(QJsonObject{{"data", lista}});
              });
  _http.route(QStringLiteral("/ssh-nuvem/ligar"), QHttpServerRequest::Method::Post,
              [this, registrar](const QHttpServerRequest &req) {
                if (!registrar(req)) return vazio(401);
                const QJsonObject o = QJsonDocument::fromJson(req.body()).object();
                const QString id = o.value(QStringLiteral("conexao_id")).toString();
                if (id.isEmpty() || !o.value(QStringLiteral("chave_pem")).toString().contains(QLatin1String("BEGIN")))
                  return vazio(400);
                _ligar(id, o.value(QStringLiteral("host")).toString(), o.value(QStringLiteral("porta")).toInt(22),
                       o.value(QStringLiteral("usuario")).toString(), o.value(QStringLiteral("chave_pem")).toString(),
                       o.value(QStringLiteral("senha_chave")).toString());
                return json(QJsonObject{{"ok", true}});
              });
  _http.route(QStringLiteral("/ssh-nuvem/guardar"), QHttpServerRequest::Method::Post,
              [this, registrar](const QHttpServerRequest &req) {
                if (!registrar(req)) return vazio(401);
                const QJsonObject o = QJsonDocument::fromJson(req.body()).object();
                const QString id = o.value(QStringLiteral("conexao_id")).toString();
                if (id.isEmpty() || !o.value(QStringLiteral("chave_pem")).toString().startsWith(QLatin1String("-----BEGIN")))
                  return vazio(400);
                guardadas.insert(id, req.body());
                Q_EMIT mudou();
                return json(QJsonObject{{"ok", true}});
              });
  _http.route(QStringLiteral("/ssh-nuvem/desligar"), QHttpServerRequest::Method::Post,
              [this, registrar](const QHttpServerRequest &req) {
                if (!registrar(req)) return vazio(401);
                const QString id = QJsonDocument::fromJson(req.body()).object().value(QStringLiteral("conexao_id")).toString();
                guardadas.remove(id);
                _desligar(id);
                return json(QJsonObject{{"ok", true}});
              });
  _http.route(QStringLiteral("/ssh-nuvem/chave"), QHttpServerRequest::Method::Get,
              [this, registrar](const QHttpServerRequest &req) {
                if (!registrar(req)) return vazio(401);
                const QString id = QUrlQuery(req.url()).queryItemValue(QStringLiteral("conexao_id"), QUrl::FullyDecoded);
                const auto s = _sessoes.value(id);
                if (!s || s->chavePem.isEmpty()) return vazio(404);
                QJsonObject o{{"chave_pem", s->chavePem}};
                if (!s->senhaChave.isEmpty()) o.insert(QStringLiteral("senha_chave"), s->senhaChave);
                return json(o);
              });
  // Qt 6.4 upgrades only a path whose route takes the request and writes
  // nothing back; anything else there is a bad request.
  _http.route(QStringLiteral("/ssh-nuvem/ws"), [](const QHttpServerRequest &req, QHttpServerResponder &&r) {
    if (req.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) != 0)
      r.write(QHttpServerResponder::StatusCode::BadRequest);
  });
  connect(&_http, &QHttpServer::newWebSocketConnection, this, [this] {
    while (_http.hasPendingWebSocketConnections()) {
      QWebSocket *ws = _http.nextPendingWebSocketConnection().release();
      ws->setParent(this);
      if (ws->requestUrl().path() != u"/ssh-nuvem/ws") {
        ws->close(QWebSocketProtocol::CloseCodePolicyViolated);
        ws->deleteLater();
        continue;
      }
      _anexar(ws);
    }
  });
}

NuvemSshFalsa::~NuvemSshFalsa() {
  for (const QString &id : QList<QString>(_ordem)) _desligar(id);
}

const NuvemSshFalsa::Sessao *NuvemSshFalsa::sessao(const QString &id) const { return _sessoes.value(id).get(); }

int NuvemSshFalsa::anexados(const QString &id) const {
  const auto s = _sessoes.value(id);
  if (!s) return 0;
  int n = 0;
  for (const auto &w : s->anexos) n += w ? 1 : 0;
  return n;
}

void NuvemSshFalsa::listar(const QString &id, const QString &host, const QString &usuario, int porta,
                           const QString &estado, const QString &erro) {
  auto s = std::make_shared<Sessao>();
  s->conexaoId = id;
  s->host = host;
  s->usuario = usuario;
  s->porta = porta;
  s->estado = estado;
  s->erro = erro;
  if (!_sessoes.contains(id)) _ordem << id;
  _sessoes.insert(id, s);
}

void NuvemSshFalsa::_ligar(const QString &id, const QString &host, int porta, const QString &usuario,
                           const QString &chave, const QString &senha) {
  _desligar(id);
  auto s = std::make_shared<Sessao>();
  s->conexaoId = id;
  s->host = host;
  s->usuario = usuario;
  s->porta = porta;
  s->chavePem = chave;
  s->senhaChave = senha;
  _sessoes.insert(id, s);
  _ordem << id;
#ifndef _WIN32
  const QString nome = QString::number(qHash(id));
  const QString arquivo = _pasta.filePath(nome + QStringLiteral(".chave"));
  const QString pedir = _pasta.filePath(nome + QStringLiteral(".frase"));
  {
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(chave.trimmed().toUtf8() + '\n');
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  {
    QFile f(pedir);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nprintf '%s\\n' \"$VEXORA_FRASE\"\n");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QString ssh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
  // Everything the child needs is made before the fork.
  QList<QByteArray> args = {"ssh", "-tt", "-F", "/dev/null", "-i", arquivo.toUtf8(), "-p", QByteArray::number(porta),
                            "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                            "-o", "IdentitiesOnly=yes", "-o", "PreferredAuthentications=publickey",
                            (usuario + u'@' + host).toUtf8()};
  QList<QByteArray> env = {"TERM=xterm-256color", "SSH_ASKPASS=" + pedir.toUtf8(), "SSH_ASKPASS_REQUIRE=force",
                           "DISPLAY=:0", "VEXORA_FRASE=" + senha.toUtf8(), "HOME=" + _pasta.path().toUtf8()};
  std::vector<char *> argv, envp;
  for (QByteArray &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (QByteArray &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const QByteArray programa = ssh.toUtf8();
  winsize tamanho{24, 80, 0, 0};
  int mestre = -1;
  const pid_t pid = ::forkpty(&mestre, nullptr, nullptr, &tamanho);
  if (pid == 0) {
    ::execve(programa.constData(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) {
    s->estado = QStringLiteral("caida");
    s->erro = QStringLiteral("não consegui abrir a sessão");
    return;
  }
  ::fcntl(mestre, F_SETFL, ::fcntl(mestre, F_GETFL) | O_NONBLOCK);
  s->pid = pid;
  s->mestre = mestre;
  s->estado = QStringLiteral("ligada");
  s->leitor = new QSocketNotifier(mestre, QSocketNotifier::Read, this);
  Sessao *bruto = s.get();
  connect(s->leitor, &QSocketNotifier::activated, this, [this, bruto] { _ler(*bruto); });
#else
  s->estado = QStringLiteral("caida");
  s->erro = QStringLiteral("sessões só neste sistema com pseudo-terminal");
#endif
  Q_EMIT mudou();
}

void NuvemSshFalsa::_ler(Sessao &s) {
#ifndef _WIN32
  char buf[16384];
  while (true) {
    const ssize_t n = ::read(s.mestre, buf, sizeof buf);
    if (n > 0) {
      const QByteArray b(buf, qsizetype(n));
      s.historico += b;
      if (s.historico.size() > 256 * 1024) s.historico = s.historico.right(256 * 1024);
      for (const auto &w : std::as_const(s.anexos))
        if (w) _enviar(w, "saida", QStringLiteral("dados"), QString::fromUtf8(b));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    _acabou(s, QStringLiteral("a sessão SSH terminou"));
    return;
  }
#else
  (void)s;
#endif
}

void NuvemSshFalsa::_acabou(Sessao &s, const QString &motivo) {
#ifndef _WIN32
  if (s.leitor) {
    s.leitor->setEnabled(false);
    s.leitor->deleteLater();
    s.leitor = nullptr;
  }
  if (s.mestre >= 0) ::close(s.mestre);
  s.mestre = -1;
  if (s.pid > 0) {
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, nullptr, 0);
  }
  s.pid = -1;
#endif
  s.estado = QStringLiteral("caida");
  s.erro = motivo;
  for (const auto &w : std::as_const(s.anexos))
    if (w) _enviar(w, "erro", QStringLiteral("texto"), motivo);
  Q_EMIT mudou();
}

void NuvemSshFalsa::_desligar(const QString &id) {
  const auto s = _sessoes.value(id);
  if (!s) return;
  if (s->pid > 0 || s->mestre >= 0) _acabou(*s, QStringLiteral("desligada"));
  for (const auto &w : std::as_const(s->anexos))
    if (w) w->close();
  _sessoes.remove(id);
  _ordem.removeAll(id);
  Q_EMIT mudou();
}

void NuvemSshFalsa::_enviar(QWebSocket *ws, const QByteArray &tipo, const QString &campo, const QString &valor) {
  QJsonObject o{{"tipo", QString::fromLatin1(tipo)}, {campo, valor}};
  ws->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void NuvemSshFalsa::_anexar(QWebSocket *ws) {
  auto id = std::make_shared<QString>();
  connect(ws, &QWebSocket::textMessageReceived, this, [this, ws, id](const QString &t) {
    frames << t.toUtf8();
    const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
    if (id->isEmpty()) {
      const QString conexao = o.value(QStringLiteral("conexao_id")).toString();
      const auto s = _sessoes.value(conexao);
      if (o.value(QStringLiteral("api_key")).toString() != chaveDaConta) {
        _enviar(ws, "erro", QStringLiteral("texto"), QStringLiteral("Chave da conta recusada."));
        ws->close();
        return;
      }
      if (!s) {
        _enviar(ws, "erro", QStringLiteral("texto"), QStringLiteral("Sessão não encontrada."));
        ws->close();
        return;
      }
      *id = conexao;
      s->anexos << ws;
      if (!s->historico.isEmpty()) _enviar(ws, "saida", QStringLiteral("dados"), QString::fromUtf8(s->historico));
      if (s->estado == u"ligada") {
        QJsonObject e{{"tipo", "estado"}, {"estado", "pronto"}};
        ws->sendTextMessage(QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact)));
      } else {
        _enviar(ws, "erro", QStringLiteral("texto"), s->erro);
      }
      Q_EMIT mudou();
      return;
    }
    const auto s = _sessoes.value(*id);
    if (!s || s->mestre < 0) return;
#ifndef _WIN32
    const QString tipo = o.value(QStringLiteral("tipo")).toString();
    if (tipo == u"entrada") {
      const QByteArray b = o.value(QStringLiteral("dados")).toString().toUtf8();
      (void)!::write(s->mestre, b.constData(), size_t(b.size()));
    } else if (tipo == u"tamanho") {
      winsize w{quint16(o.value(QStringLiteral("rows")).toInt(24)), quint16(o.value(QStringLiteral("cols")).toInt(80)), 0, 0};
      ::ioctl(s->mestre, TIOCSWINSZ, &w);
    }
#endif
  });
  connect(ws, &QWebSocket::disconnected, this, [this, ws, id] {
    if (const auto s = _sessoes.value(*id)) s->anexos.removeAll(QPointer<QWebSocket>(ws));
    ws->deleteLater();
    Q_EMIT mudou();
  });
}
