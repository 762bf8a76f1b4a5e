// The streamed answers' own HTTP client against servers on the loopback that
// answer with exactly the bytes each case gives: bodies by length, in chunks
// and up to the close, bodies broken off, redirects, time limits, a cancel,
// and TLS with a certificate that only counts once trusted.
#include "llm/http.h"
#include "llm/llm_transport.h"
#include "support/rodar.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Made for this test only (openssl req -x509, EC P-256, 100 years).
const char kCertificadoLocal[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBmzCCAUGgAwIBAgIUTVgPHnbv8qa8gqozX12WDfj/eGcwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNjEyMDkwMVoYDzIxMjYxMTIy\n"
    "MTIwOTAxWjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAAS4KBj4UWY/p+VuK6eFN5iVGJA933xpdG4xJjyTSAxFPMDlEUcZb9bv\n"
    "goabAugWx4FSzdpL1Yo8wIm2nQSnLOPjo28wbTAdBgNVHQ4EFgQUWzoMwQ6xeRm+\n"
    "DagaEoeea+rPwgkwHwYDVR0jBBgwFoAUWzoMwQ6xeRm+DagaEoeea+rPwgkwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARgglsb2NhbGhvc3SHBH8AAAEwCgYIKoZI\n"
    "zj0EAwIDSAAwRQIhAOxg6sktnufkkcQlvAVQj6p/ZenMTQarSObfCR1rHzuTAiBB\n"
    "laTFQgc6Se1CCT1JT8Lpfio2xJLXi52fAIX1RQWdyA==\n"
    "-----END CERTIFICATE-----\n";
const char kChaveLocal[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgLOBbMVK7eViezBqB\n"
    "7EHqoMjFKI033RAkk1qKArwPyPShRANCAAS4KBj4UWY/p+VuK6eFN5iVGJA933xp\n"
    "dG4xJjyTSAxFPMDlEUcZb9bvgoabAugWx4FSzdpL1Yo8wIm2nQSnLOPj\n"
    "-----END PRIVATE KEY-----\n";
const char kCertificadoOutro[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBojCCAUegAwIBAgIUAwxifgyhAGBvJBX+lbQ5xMSHyr4wCgYIKoZIzj0EAwIw\n"
    "GDEWMBQGA1UEAwwNb3V0cm8uZXhlbXBsbzAgFw0yNjEyMTYxMjA5MDFaGA8yMTI2\n"
    "MTEyMjEyMDkwMVowGDEWMBQGA1UEAwwNb3V0cm8uZXhlbXBsbzBZMBMGByqGSM49\n"
    "AgEGCCqGSM49AwEHA0IABMJCR+qI+TTKnLs9u8Q0iALEGXAhFXCLtVb4sDofopoi\n"
    "xAoa4hOjPjXcm0FKFKWmRQHcE78EzcE5MDHyxo34IgajbTBrMB0GA1UdDgQWBBRY\n"
    "SESfLQQuikEZf4hrkbuR1psQ1jAfBgNVHSMEGDAWgBRYSESfLQQuikEZf4hrkbuR\n"
    "1psQ1jAPBgNVHRMBAf8EBTADAQH/MBgGA1UdEQQRMA+CDW91dHJvLmV4ZW1wbG8w\n"
    "CgYIKoZIzj0EAwIDSQAwRgIhAKcrrJMUl7dzXGbv1SOHn8MgOqFUXLOaWkebqP5a\n"
    "xbYOAiEAgEbm9nhayi9Y4RTbQJibta1Ycot68o7CX1IfkyWdeAM=\n"
    "-----END CERTIFICATE-----\n";
const char kChaveOutro[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgtT8VBZrDmAPtXUuD\n"
    "hpWwsKCXOaj9Vye+Z2KAwdeXQ6WhRANCAATCQkfqiPk0ypy7PbvENIgCxBlwIRVw\n"
    "i7VW+LA6H6KaIsQKGuIToz413JtBShSlpkUB3BO/BM3BOTAx8saN+CIG\n"
    "-----END PRIVATE KEY-----\n";

// Answers each whole request it receives with the next of the replies given
// (bytes as they go on the wire), closing after it or not.
class ServidorCru {
public:
  explicit ServidorCru(const char *certificado = nullptr, const char *chave = nullptr) {
    if (certificado) {
      auto *s = new QSslServer;
      QSslConfiguration c = QSslConfiguration::defaultConfiguration();
      c.setLocalCertificate(QSslCertificate(QByteArray(certificado)));
      c.setPrivateKey(QSslKey(QByteArray(chave), QSsl::Ec));
      c.setPeerVerifyMode(QSslSocket::VerifyNone);
      s->setSslConfiguration(c);
      _servidor.reset(s);
      _esquema = QStringLiteral("https");
    } else {
      _servidor.reset(new QTcpServer);
    }
    _servidor->listen(QHostAddress::LocalHost, 0);
    QObject::connect(_servidor.get(), &QTcpServer::pendingConnectionAvailable, [this] {
      while (QTcpSocket *s = _servidor->nextPendingConnection()) atender(s);
    });
  }

  void responder(const QByteArray &bytes, bool fechar = true) { _respostas.append({bytes, fechar}); }
  QString url(const QString &caminho = QStringLiteral("/")) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(_esquema).arg(_servidor->serverPort()).arg(caminho);
  }
  quint16 porta() const { return _servidor->serverPort(); }

  QList<QByteArray> pedidos;
  int fechadas = 0; // connections the client closed

private:
  void atender(QTcpSocket *s) {
    auto lido = std::make_shared<QByteArray>();
    QObject::connect(s, &QAbstractSocket::disconnected, s, [this] { ++fechadas; });
    QObject::connect(s, &QIODevice::readyRead, s, [this, s, lido] {
      *lido += s->readAll();
      const qsizetype fim = lido->indexOf("\r\n\r\n");
      if (fim < 0) return;
      qint64 corpo = 0;
      for (const QByteArray &l : lido->left(fim).split('\n'))
        if (l.toLower().startsWith("content-length:")) corpo = l.mid(15).trimmed().toLongLong();
      if (lido->size() < fim + 4 + corpo) return;
      pedidos << lido->left(fim + 4 + corpo);
      lido->clear();
      const auto [bytes, fechar] = _respostas.isEmpty() ? std::pair<QByteArray, bool>{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", true}
                                                        : _respostas.takeFirst();
      s->write(bytes);
      if (fechar) s->disconnectFromHost();
    });
  }

  std::unique_ptr<QTcpServer> _servidor;
  QString _esquema = QStringLiteral("http");
  QList<std::pair<QByteArray, bool>> _respostas;
};

PedidoHttp post(const QString &url, const QByteArray &corpo = "{\"a\":1}") {
  PedidoHttp p;
  p.metodo = "POST";
  p.url = QUrl(url);
  p.cabecalhos = {cabecalho("Content-Type", "application/json"), cabecalho("Authorization", "Bearer sk-teste")};
  p.corpo = corpo;
  return p;
}

// The pieces read before the body ended or broke, and the failure's sentence.
struct Lido {
  QByteArray corpo;
  QString falha;
};
Lido lerAteOFim(RespostaHttp &r, std::chrono::milliseconds limite = 5s) {
  Lido l;
  try {
    while (auto p = rodar(r.proximoPedaco(limite))) l.corpo += *p;
  } catch (const LlmException &e) {
    l.falha = e.mensagem;
  }
  return l;
}

QString falhaAoEnviar(const PedidoHttp &pedido, std::shared_ptr<Cancelamento> c = {},
                      std::optional<std::chrono::milliseconds> limite = 5s) {
  try {
    rodar(enviarEmFluxo(pedido, std::move(c), limite));
  } catch (const LlmException &e) {
    return e.mensagem;
  }
  return QStringLiteral("sem falha");
}

// Trusts a certificate as if the system did, while it lives.
class Confiando {
public:
  explicit Confiando(const char *certificado) : _antes(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration c = _antes;
    c.addCaCertificate(QSslCertificate(QByteArray(certificado)));
    QSslConfiguration::setDefaultConfiguration(c);
  }
  ~Confiando() { QSslConfiguration::setDefaultConfiguration(_antes); }

private:
  QSslConfiguration _antes;
};

// The application's proxy, while it lives.
class ComProxy {
public:
  explicit ComProxy(const QNetworkProxy &p) : _doSistema(QNetworkProxyFactory::usesSystemConfiguration()) {
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(p);
  }
  ~ComProxy() {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(_doSistema);
  }

private:
  bool _doSistema;
};

} // namespace

// Whole bodies in each framing, and the request as it went on the wire.
TEST(ConexaoHttp, CorposPorTamanhoEmPedacosEAteFechar) {
  struct Caso {
    const char *nome;
    QByteArray resposta;
    bool fechar;
  };
  const std::vector<Caso> casos = {
      // The server keeps the connection open: the framing alone ends the body.
      {"tamanho", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: 11\r\n\r\nhello world", false},
      {"pedacos", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Fim: 1\r\n\r\n",
       false},
      {"pedacos com LF", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\nhello\nA\n world\r\n\r\n\n0\n\n", false},
      {"ate fechar", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello world", true},
      {"depois de 100", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world", false},
  };
  for (const Caso &c : casos) {
    ServidorCru servidor;
    servidor.responder(c.resposta, c.fechar);
    auto r = rodar(enviarEmFluxo(post(servidor.url(QStringLiteral("/v1/chat?x=1")))));
    EXPECT_EQ(r->status(), 200) << c.nome;
    const Lido l = lerAteOFim(*r);
    EXPECT_EQ(l.falha, QString()) << c.nome;
    const QByteArray esperado = QByteArray(c.nome) == "pedacos com LF" ? "hello world\r\n\r\n" : "hello world";
    EXPECT_EQ(l.corpo, esperado) << c.nome;
    EXPECT_FALSE(rodar(r->proximoPedaco()));
  }

  ServidorCru servidor;
  servidor.responder("HTTP/1.1 201 Created\r\nX-Dois: a\r\nx-dois: b\r\nContent-Length: 0\r\n\r\n", false);
  auto r = rodar(enviarEmFluxo(post(servidor.url(QStringLiteral("/v1/chat?x=1")))));
  EXPECT_EQ(r->status(), 201);
  EXPECT_EQ(r->cabecalho("x-dois"), "a, b");
  EXPECT_EQ(r->reply(), nullptr);
  ASSERT_EQ(servidor.pedidos.size(), 1);
  EXPECT_EQ(servidor.pedidos[0], QByteArray("POST /v1/chat?x=1 HTTP/1.1\r\nHost: 127.0.0.1:") +
                                     QByteArray::number(servidor.porta()) +
                                     "\r\nContent-Type: application/json\r\nAuthorization: Bearer sk-teste\r\n"
                                     "Content-Length: 7\r\nConnection: close\r\n\r\n{\"a\":1}");
}

// A body broken off or malformed ends with a sentence after what arrived.
TEST(ConexaoHttp, CorposQuebradosViramFrases) {
  const QString caiu = QStringLiteral("Sem conexão com 127.0.0.1: a conexão foi encerrada antes do fim da resposta.");
  const QString malformado = QStringLiteral("O servidor enviou o corpo da resposta em pedaços malformados (127.0.0.1)");
  struct Caso {
    const char *nome;
    QByteArray resposta;
    QByteArray chegou;
    QString falha;
  };
  const std::vector<Caso> casos = {
      {"fecha no meio do pedaco", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n10\r\ndef", "abcdef", caiu},
      {"fecha antes do tamanho", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", "abc", caiu},
      {"fecha antes do ultimo pedaco", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", "abc", caiu},
      {"tamanho que nao e numero", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n", "abc",
       malformado},
      {"pedaco maior que o dito", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n", "abc",
       malformado},
  };
  for (const Caso &c : casos) {
    ServidorCru servidor;
    servidor.responder(c.resposta);
    auto r = rodar(enviarEmFluxo(post(servidor.url())));
    const Lido l = lerAteOFim(*r);
    EXPECT_EQ(l.corpo, c.chegou) << c.nome;
    EXPECT_EQ(l.falha, c.falha) << c.nome;
  }

  // Not HTTP at all, and a head that never ends.
  for (const QByteArray &resposta : {QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n"),
                                     QByteArray("HTTP/1.1 200 OK\r\nX-Sem-Fim: ").append(QByteArray(512 * 1024, 'a'))}) {
    ServidorCru outro;
    outro.responder(resposta, false);
    EXPECT_EQ(falhaAoEnviar(post(outro.url())), QStringLiteral("O servidor respondeu fora do protocolo HTTP (127.0.0.1)"));
  }
}

// Redirects are followed only to the origin the key was given for.
TEST(ConexaoHttp, RedirecionamentosSoParaAMesmaOrigem) {
  ServidorCru servidor;
  servidor.responder("HTTP/1.1 307 Temporary Redirect\r\nLocation: /outro\r\nContent-Length: 0\r\n\r\n");
  servidor.responder("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  auto r = rodar(enviarEmFluxo(post(servidor.url(QStringLiteral("/v1/chat")))));
  EXPECT_EQ(lerAteOFim(*r).corpo, "ok");
  ASSERT_EQ(servidor.pedidos.size(), 2);
  EXPECT_TRUE(servidor.pedidos[1].startsWith("POST /outro HTTP/1.1\r\n"));
  EXPECT_TRUE(servidor.pedidos[1].endsWith("\r\n\r\n{\"a\":1}"));

  ServidorCru longe;
  servidor.responder("HTTP/1.1 302 Found\r\nLocation: http://localhost:" + QByteArray::number(longe.porta()) +
                     "/roubar\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(falhaAoEnviar(post(servidor.url())),
            QStringLiteral("Redirecionamento para outro endereço recusado: a chave vai só ao endereço do provedor "
                           "(127.0.0.1)"));
  QTest::qWait(0);
  EXPECT_TRUE(longe.pedidos.isEmpty());

  for (int i = 0; i < 12; ++i)
    servidor.responder("HTTP/1.1 308 Permanent Redirect\r\nLocation: /de-novo\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(falhaAoEnviar(post(servidor.url())),
            QStringLiteral("Redirecionamentos demais (127.0.0.1)"));
}

// A head or a body that stops coming ends at its limit, not before and not
// much after.
TEST(ConexaoHttp, LimitesDeTempoDaCabecaEDoCorpo) {
  const QString demorou = QStringLiteral("A resposta demorou demais e foi encerrada. Tente de novo.");
  ServidorCru servidor;
  servidor.responder("HTTP/1.1 200 OK\r\n", false);
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_EQ(falhaAoEnviar(post(servidor.url()), {}, 200ms), demorou);
  EXPECT_GE(relogio.elapsed(), 190);
  EXPECT_LT(relogio.elapsed(), 2000);

  servidor.responder("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false);
  auto r = rodar(enviarEmFluxo(post(servidor.url())));
  relogio.restart();
  const Lido l = lerAteOFim(*r, 200ms);
  EXPECT_EQ(l.corpo, "abc");
  EXPECT_EQ(l.falha, demorou);
  EXPECT_GE(relogio.elapsed(), 190);
  EXPECT_LT(relogio.elapsed(), 2000);
}

// A cancel breaks off the wait for the body and closes the connection; one
// given before the call sends nothing.
TEST(ConexaoHttp, CancelarNoMeioDoCorpoEAntes) {
  ServidorCru servidor;
  servidor.responder("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false);
  auto cancelamento = std::make_shared<Cancelamento>();
  auto r = rodar(enviarEmFluxo(post(servidor.url()), cancelamento));
  EXPECT_EQ(rodar(r->proximoPedaco()), QByteArray("abc"));
  QTimer::singleShot(20, [cancelamento] { cancelamento->cancelar(); });
  const Lido l = lerAteOFim(*r, -1ms);
  EXPECT_EQ(l.falha, QStringLiteral("A chamada foi interrompida (127.0.0.1)"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return servidor.fechadas == 1; }, 2000));

  ServidorCru outro;
  auto antes = std::make_shared<Cancelamento>();
  antes->cancelar();
  EXPECT_EQ(falhaAoEnviar(post(outro.url()), antes), QStringLiteral("A chamada foi interrompida (127.0.0.1)"));
  QTest::qWait(0);
  EXPECT_TRUE(outro.pedidos.isEmpty());
}

// A header value with a line break would add headers of its own: refused.
TEST(ConexaoHttp, CabecalhoComQuebraDeLinhaNaoSai) {
  ServidorCru servidor;
  PedidoHttp p = post(servidor.url());
  p.cabecalhos.append(cabecalho("X-Chave", "sk-1\r\nX-Outro: 1"));
  EXPECT_TRUE(falhaAoEnviar(p).startsWith(QStringLiteral("Um cabeçalho da chamada tem uma quebra de linha e nada foi enviado (127.0.0.1)")));
  QTest::qWait(0);
  EXPECT_TRUE(servidor.pedidos.isEmpty());
}

// TLS: the certificate counts only once trusted, and only for its own name.
TEST(ConexaoHttp, TlsSoComCertificadoConfiavelDoProprioNome) {
  const QString recusado = QStringLiteral("Falha de TLS ao conectar. Certificado inválido não é aceito.");
  ServidorCru servidor(kCertificadoLocal, kChaveLocal);
  servidor.responder("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nsecreto");
  EXPECT_EQ(falhaAoEnviar(post(servidor.url())), recusado);
  {
    Confiando confiando(kCertificadoLocal);
    auto r = rodar(enviarEmFluxo(post(servidor.url(QStringLiteral("/v1")))));
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(lerAteOFim(*r).corpo, "secreto");
    ASSERT_EQ(servidor.pedidos.size(), 1);
    EXPECT_TRUE(servidor.pedidos[0].startsWith("POST /v1 HTTP/1.1\r\n"));
  }

  ServidorCru deOutroNome(kCertificadoOutro, kChaveOutro);
  deOutroNome.responder("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  Confiando confiando(kCertificadoOutro);
  EXPECT_EQ(falhaAoEnviar(post(deOutroNome.url())), recusado);
  EXPECT_TRUE(deOutroNome.pedidos.isEmpty());
}

// Authorities given with a request are trusted besides the system's roots:
// Qt's own addition stops its on-demand reading of the system's store, and
// the default list it leaves holds none of them.
TEST(ConexaoHttp, AutoridadesDoPedidoSomamAsRaizesDoSistema) {
  const QList<QSslCertificate> sistema = QSslConfiguration::systemCaCertificates();
  if (sistema.isEmpty()) GTEST_SKIP() << "sem raízes no sistema";
  const QSslCertificate extra{QByteArray(kCertificadoLocal)};
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  confiarTambemEm(tls, {extra});
  const QList<QSslCertificate> cas = tls.caCertificates();
  EXPECT_EQ(cas.size(), sistema.size() + 1);
  EXPECT_TRUE(cas.contains(extra));
  EXPECT_TRUE(cas.contains(sistema.first()));
  EXPECT_TRUE(cas.contains(sistema.last()));
}

// The proxy the network access manager would take (the application's, by
// default the system's): plain http asks it for the whole address, with its
// credentials; this computer is reached directly.
TEST(ConexaoHttp, PeloProxyDaAplicacaoMenosParaEsteComputador) {
  ServidorCru proxy;
  proxy.responder("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ComProxy com(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.porta(), QStringLiteral("ana"),
                             QStringLiteral("s3nha")));
  auto r = rodar(enviarEmFluxo(post(QStringLiteral("http://provedor.exemplo:8080/v1/chat?x=1"))));
  EXPECT_EQ(lerAteOFim(*r).corpo, "ok");
  ASSERT_EQ(proxy.pedidos.size(), 1);
  EXPECT_TRUE(proxy.pedidos[0].startsWith(
      "POST http://provedor.exemplo:8080/v1/chat?x=1 HTTP/1.1\r\nHost: provedor.exemplo:8080\r\n"))
      << proxy.pedidos[0].toStdString();
  const QByteArray credenciais = "\r\nProxy-Authorization: Basic " + QByteArray("ana:s3nha").toBase64() + "\r\n";
  EXPECT_TRUE(proxy.pedidos[0].contains(credenciais));

  ServidorCru aqui;
  aqui.responder("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\naqui");
  auto d = rodar(enviarEmFluxo(post(aqui.url())));
  EXPECT_EQ(lerAteOFim(*d).corpo, "aqui");
  EXPECT_EQ(proxy.pedidos.size(), 1);
}
