// The service client through nginx in front of the account stand-in, as a
// deployment has it: a keep-alive HTTP/1.1 proxy, the event stream
// unbuffered, its own 502 page while the service is down, 413 past the body
// limit, and TLS from a test authority over HTTP/1.1 and HTTP/2 by ALPN.
#include "data/base/espera_de_processo.h"
#include "llm/llm_exception.h"
#include "support/programa_externo.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "tools/servico/servico_da_conta.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Port 0 lets the system choose. The listening socket closes when t is destroyed on return, which
// leaves the number free for nginx to bind.
quint16 portaLivre() {
  QTcpServer t;
  t.listen(QHostAddress::LocalHost, 0);
  return t.serverPort();
}

// A write that stores fewer bytes than given counts as a failure, as does a file that cannot be
// opened.
bool escrever(const QString &caminho, const QByteArray &texto) {
  QFile f(caminho);
  return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// A test authority and a certificate of 127.0.0.1 signed by it.
struct Autoridade {
  // The order matters: the authority's key and certificate come first, then the server's key and
  // request, and the last step signs that request with the authority's key.
  explicit Autoridade(const QString &pasta) {
    const QString openssl = QStringLiteral("openssl");
    // "-nodes" leaves the private keys unencrypted. With a passphrase, openssl and later nginx
    // would stop to ask for one.
    const QStringList curva = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes")};
    erro += rodarPrograma(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + curva +
                                       QStringList{QStringLiteral("-keyout"), pasta + QStringLiteral("/ca.key"),
                                                   QStringLiteral("-out"), pasta + QStringLiteral("/ca.pem"),
                                                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                                   QStringLiteral("/CN=Autoridade de teste")});
    erro += rodarPrograma(openssl, QStringList{QStringLiteral("req")} + curva +
                                       QStringList{QStringLiteral("-keyout"), pasta + QStringLiteral("/srv.key"),
                                                   QStringLiteral("-out"), pasta + QStringLiteral("/srv.csr"),
                                                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    // Clients connect by IP address, and a certificate is matched to an address through an IP
    // entry among its alternative names. The common name alone would not do.
    escrever(pasta + QStringLiteral("/ext.cnf"), "subjectAltName=IP:127.0.0.1\n");
    erro += rodarPrograma(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                    pasta + QStringLiteral("/srv.csr"), QStringLiteral("-CA"), pasta + QStringLiteral("/ca.pem"),
                                    QStringLiteral("-CAkey"), pasta + QStringLiteral("/ca.key"),
                                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), pasta + QStringLiteral("/srv.pem"),
                                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                                    pasta + QStringLiteral("/ext.cnf")});
    // Yields an empty list when a step above failed and left no file. SetUp checks the size and
    // prints erro as the reason.
    ca = QSslCertificate::fromPath(pasta + QStringLiteral("/ca.pem"));
  }
  QString erro;
  QList<QSslCertificate> ca;
};

// nginx started by the test on 127.0.0.1, with its paths in the test's folder.
class Nginx {
public:
  // Both ports are chosen before the configuration is composed, because the text contains them.
  // The certificate files must already be in the folder, since the configuration names them.
  Nginx(const QString &pasta, quint16 upstream, quint16 eventos) : _pasta(pasta) {
    http = portaLivre();
    https = portaLivre();
    const QByteArray p = pasta.toUtf8();
    // "daemon off" keeps nginx as the child that QProcess watches. Its paths lie in the test's
    // folder, so nothing is written to system directories. Keeping upstream connections open needs
    // both HTTP/1.1 and the emptied Connection header. The slash ending the /lento/ proxy_pass
    // swaps that prefix for "/", so /lento/v1/x reaches the second server as /v1/x.
    const QByteArray conf =
        "daemon off;\n"
        "pid " + p + "/nginx.pid;\n"
        "error_log " + p + "/error.log;\n"
        "events {}\n"
        "http {\n"
        "  log_format protocolo '$server_protocol $request_method $request_uri $status';\n"
        "  access_log " + p + "/access.log protocolo;\n"
        "  client_body_temp_path " + p + "/corpo;\n"
        "  proxy_temp_path " + p + "/proxy;\n"
        "  fastcgi_temp_path " + p + "/fastcgi;\n"
        "  uwsgi_temp_path " + p + "/uwsgi;\n"
        "  scgi_temp_path " + p + "/scgi;\n"
        "  client_max_body_size 4k;\n"
        "  upstream servico { server 127.0.0.1:" + QByteArray::number(upstream) + "; keepalive 4; }\n"
        "  upstream eventos { server 127.0.0.1:" + QByteArray::number(eventos) + "; }\n"
        "  server {\n"
        "    listen 127.0.0.1:" + QByteArray::number(http) + ";\n"
        "    listen 127.0.0.1:" + QByteArray::number(https) + " ssl http2;\n"
        "    ssl_certificate " + p + "/srv.pem;\n"
        "    ssl_certificate_key " + p + "/srv.key;\n"
        "    location / {\n"
        "      proxy_pass http://servico;\n"
        "      proxy_http_version 1.1;\n"
        "      proxy_set_header Connection \"\";\n"
        "    }\n"
        "    location /v1/qb/conversations/events {\n"
        "      proxy_pass http://servico;\n"
        "      proxy_http_version 1.1;\n"
        "      proxy_set_header Connection \"\";\n"
        "      proxy_buffering off;\n"
        "    }\n"
        "    location /lento/ {\n"
        "      proxy_pass http://eventos/;\n"
        "      proxy_http_version 1.1;\n"
        "      proxy_set_header Connection \"\";\n"
        "      proxy_buffering off;\n"
        "    }\n"
        "  }\n"
        "}\n";
    escrever(pasta + QStringLiteral("/nginx.conf"), conf);
    // "-e" names the error log on the command line too, so problems met before the configuration
    // is read also land in the file that erros() returns.
    _p.start(QStringLiteral("/usr/sbin/nginx"),
             {QStringLiteral("-p"), pasta, QStringLiteral("-c"), pasta + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
              pasta + QStringLiteral("/error.log")});
    // The pid file comes once its sockets listen.
    pronto = QTest::qWaitFor([&] { return QFile::exists(pasta + QStringLiteral("/nginx.pid")) ||
                                          _p.state() == QProcess::NotRunning; }, 10000) &&
             _p.state() == QProcess::Running;
  }
  // Asks nginx to stop and waits up to ten seconds for it to end. QProcess would otherwise kill a
  // process still running when it is destroyed, and the folder could be removed while nginx was
  // using it.
  ~Nginx() {
    _p.terminate();
    rodar(processoTerminado(&_p, 10000));
  }
  // Scheme and port are switched together, since each port speaks only one of the two.
  QString base(bool tls = false) const {
    return QStringLiteral("%1://127.0.0.1:%2/v1").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(tls ? https : http);
  }
  // Gives one string per request in the log format set above, for example "HTTP/1.1 GET /v1/qb/me
  // 200". A missing log gives an empty list.
  QStringList acessos() const {
    QFile f(_pasta + QStringLiteral("/access.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  QString erros() const {
    QFile f(_pasta + QStringLiteral("/error.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  quint16 http = 0, https = 0;
  // True only if nginx was still running once the wait ended. An early exit, for instance on a bad
  // configuration, ends the wait at once and leaves this false.
  bool pronto = false;

private:
  QString _pasta;
  QProcess _p;
};

class AtravesDoNginx : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping returns from SetUp and the body does not run, so the pointers that are still empty
    // are not used.
    if (!QFile::exists(QStringLiteral("/usr/sbin/nginx"))) GTEST_SKIP() << "run scripts/setup to install nginx-light";
    ASSERT_TRUE(pasta.isValid());
    autoridade = std::make_unique<Autoridade>(pasta.path());
    ASSERT_EQ(autoridade->ca.size(), 1) << autoridade->erro.toStdString();
    ASSERT_NE(servico->ouvir(), 0);
    chave = servico->criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-1"));
    // A small event stream of its own, written piece by piece.
    lento.route(QStringLiteral("/v1/qb/conversations/events"), [this](const QHttpServerRequest &, QHttpServerResponder &&r) {
      auto resp = std::make_shared<QHttpServerResponder>(std::move(r));
      resp->writeStatusLine();
      resp->writeHeaders({{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}});
      resp->writeBody("event: ready\ndata: {\"cursor\":1}\n\n");
      respondedorLento = resp;
    });
    portaLenta = lento.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(portaLenta, 0);
    // Comes last because it needs the certificates on disk and the ports of both servers behind
    // it.
    nginx = std::make_unique<Nginx>(pasta.path(), servico->porta(), portaLenta);
    ASSERT_TRUE(nginx->pronto) << nginx->erros().toStdString();
  }
  QTemporaryDir pasta;
  std::unique_ptr<Autoridade> autoridade;
  // Held by pointer so that a test can destroy the service while nginx keeps running.
  std::unique_ptr<ServicoDaConta> servico = std::make_unique<ServicoDaConta>();
  QString chave;
  QHttpServer lento;
  quint16 portaLenta = 0;
  std::shared_ptr<QHttpServerResponder> respondedorLento;
  std::unique_ptr<Nginx> nginx;
};

// Turns a failed call into a text that a test can compare, with the status in brackets. A failure
// without an HTTP answer, such as a refused certificate, ends in [0]. A call that succeeds gives
// "sem falha", so it cannot pass for an expected failure.
QString falhaDe(QCoro::Task<QbAccount> &&t) {
  try {
    rodar(std::move(t));
  } catch (const LlmException &e) {
    return e.mensagem + QStringLiteral(" [") + QString::number(e.status.value_or(0)) + u']';
  }
  return QStringLiteral("sem falha");
}

} // namespace

TEST_F(AtravesDoNginx, QuadroEEventosPeloProxy) {
  QbSync qb(nginx->base(), chave);
  // Repeated so that later calls get a chance to travel over connections the proxy has kept open.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rodar(qb.me()).email, QStringLiteral("ana@exemplo.test"));
  // The body limit is the proxy's: 413, read as its status.
  try {
    // 8192 characters exceed the 4k limit, so nginx refuses the request itself. The message must
    // then carry the status and none of the proxy's HTML page.
    rodar(qb.enviarEvidenciaCoding(Json{{"x", std::string(8192, 'a')}}));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 413);
    EXPECT_FALSE(e.mensagem.contains(QStringLiteral("<html")));
  }
  // The stand-in's stream, live through the unbuffered location.
  const QString antigo = servico->outroAparelhoCriaConversa(chave, QStringLiteral("Antes"));
  auto g = qb.eventos(0);
  std::vector<QbEvent> vistos;
  QString novo;
  // The coroutine uses the lambda's captures, so the lambda has to outlive it. Naming it and
  // running it to its end with rodar() keeps that true.
  auto ler = [&]() -> QCoro::Task<void> {
    auto it = co_await g.begin();
    while (it != g.end()) {
      vistos.push_back(*it);
      // The new conversation is made only after the second event has arrived, so the third proves
      // that events pass while the stream is open.
      if (vistos.size() == 2) novo = servico->outroAparelhoCriaConversa(chave, QStringLiteral("Depois"));
      // Leaves before moving on: the stream stays open, and another step would wait for an event
      // that nobody sends.
      if (vistos.size() == 3) co_return;
      co_await ++it;
    }
  };
  rodar(ler());
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(vistos[0].nome, QStringLiteral("ready"));
  EXPECT_EQ(vistos[1].id(), antigo);
  EXPECT_EQ(vistos[2].id(), novo);

  // A small QHttpServer stream: each event passes as it is written.
  QbSync pelaRota(nginx->base().replace(QStringLiteral("/v1"), QStringLiteral("/lento/v1")), chave);
  auto h = pelaRota.eventos(0);
  std::vector<QbEvent> lentos;
  auto lerLento = [&]() -> QCoro::Task<void> {
    auto it = co_await h.begin();
    while (it != h.end()) {
      lentos.push_back(*it);
      // The second event is written only after the first has reached the client. If the proxy held
      // small pieces back, the first would not arrive and the second would not be sent.
      if (lentos.size() == 1 && respondedorLento)
        respondedorLento->writeBody("event: conversation.updated\ndata: {\"id\":\"c1\",\"revision\":2}\n\n");
      if (lentos.size() == 2) co_return;
      co_await ++it;
    }
  };
  rodar(lerLento());
  ASSERT_EQ(lentos.size(), 2u);
  EXPECT_EQ(lentos[1].revision(), 2);
}

TEST_F(AtravesDoNginx, PaginaDe502ComOServicoParado) {
  // nginx keeps the port in its configuration but nothing answers there any more, so it replies
  // with its own 502 page.
  servico.reset();
  QbSync qb(nginx->base(), chave);
  const QString f = falhaDe(qb.me());
  EXPECT_TRUE(f.endsWith(QStringLiteral("[502]"))) << f.toStdString();
  EXPECT_FALSE(f.contains(QStringLiteral("<"))) << f.toStdString();
  // The probe reports the same outage as a value and does not throw, unlike me().
  EXPECT_EQ(rodar(qb.sondarConta()), QbContaDisponibilidade::indisponivel);
}

TEST_F(AtravesDoNginx, TlsDaAutoridadeDeTesteEmHttp1EHttp2) {
  // Without confiarEm the test authority is unknown to this client, so the connection fails before
  // there is an HTTP status, hence the 0.
  QbSync semConfianca(nginx->base(true), chave);
  EXPECT_EQ(falhaDe(semConfianca.me()), QStringLiteral("Falha de TLS ao conectar. Certificado inválido não é aceito. [0]"));

  QbSync http1(nginx->base(true), chave);
  // Must come before the first request, because trust is decided while the connection is being
  // made.
  http1.confiarEm(autoridade->ca);
  EXPECT_EQ(rodar(http1.me()).email, QStringLiteral("ana@exemplo.test"));

  // A caller's shared client speaks HTTP/2 when the server offers it.
  QNetworkAccessManager cliente;
  QbSync http2(nginx->base(true), chave, 20s, &cliente);
  http2.confiarEm(autoridade->ca);
  EXPECT_EQ(rodar(http2.me()).email, QStringLiteral("ana@exemplo.test"));
  // (A client of its own: the first one keeps its trusted connection.)
  QNetworkAccessManager outro;
  QbSync http2SemConfianca(nginx->base(true), chave, 20s, &outro);
  // The call after the stream operator runs only if the check fails, to show the message received.
  EXPECT_TRUE(falhaDe(http2SemConfianca.me()).startsWith(QStringLiteral("Falha de TLS"))) << falhaDe(http2SemConfianca.me()).toStdString();

  // The client does not report which protocol it used, so the proxy's log is the evidence. The
  // connections with a refused certificate leave no line with 200, so the matches come from the
  // trusted clients.
  const QStringList a = nginx->acessos();
  EXPECT_TRUE(a.filter(QStringLiteral("HTTP/1.1 GET /v1/qb/me 200")).size() >= 1) << a.join(u'\n').toStdString();
  EXPECT_TRUE(a.filter(QStringLiteral("HTTP/2.0 GET /v1/qb/me 200")).size() >= 1) << a.join(u'\n').toStdString();
}
