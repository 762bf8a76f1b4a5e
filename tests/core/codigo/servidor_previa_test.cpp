// The loopback preview server, through real sockets: what it serves with
// the secret and the cookie, what it never serves, PHP pages through PHP's
// own server, a client that stops reading, a clean end, and a real browser
// loading a page whose references start at the root.
#include "core/codigo/servidor_previa.h"
#include "data/base/espera_de_processo.h"
#include "data/base/espera_de_socket.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// A status of 0 means that no response head arrived, be it a refused connection, an early close or
// a timeout. The last check after encerrar relies on that value.
struct Resposta {
  int status = 0;
  QByteArray cabecalhos;
  QByteArray corpo;
  QByteArray cabecalho(const QByteArray &nome) const {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed removes. The
    // status line has no colon and is skipped. Names compare without case, the first match wins,
    // and a missing header gives an empty value.
    for (const QByteArray &linha : cabecalhos.split('\n')) {
      const qsizetype dois = linha.indexOf(':');
      if (dois > 0 && linha.left(dois).trimmed().toLower() == nome.toLower()) return linha.mid(dois + 1).trimmed();
    }
    return {};
  }
};

// Decodes a chunked body that starts at `i`; empty optional while it is
// incomplete.
std::optional<QByteArray> semPedacos(const QByteArray &bruto, qsizetype i) {
  QByteArray r;
  while (true) {
    // Each turn reads one size line and then its data. For "5\r\nhello\r\n" with i at 0, fim is 1,
    // the data starts at 3, and the next size line is looked for at 1 + 2 + 5 + 2 = 10.
    const qsizetype fim = bruto.indexOf("\r\n", i);
    if (fim < 0) return std::nullopt;
    bool ok = false;
    // The size is hexadecimal, and whatever follows a semicolon is an extension that does not
    // belong to the number.
    const qsizetype n = bruto.mid(i, fim - i).split(';').first().trimmed().toLongLong(&ok, 16);
    if (!ok) return r;
    if (n == 0) return r;
    // The line break after the data has to be there too; otherwise the next turn would start
    // before bytes that are still on their way.
    if (bruto.size() < fim + 2 + n + 2) return std::nullopt;
    r += bruto.mid(fim + 2, n);
    i = fim + 2 + n + 2;
  }
}

// Sends one raw request on a socket of its own and reads the whole answer.
QCoro::Task<Resposta> pedirEm(QTcpSocket &s, QByteArray bruto, int ms = 30000) {
  // The socket is held by reference across suspensions, so the caller must keep it alive until the
  // task ends. The request text is taken by value and therefore lives in the coroutine itself.
  QElapsedTimer relogio;
  relogio.start();
  s.write(bruto);
  QByteArray lido;
  Resposta r;
  qsizetype inicioDoCorpo = -1;
  // The loop ends when the body is complete by its chunks or its announced length, when the peer
  // closes, or when the time runs out.
  while (relogio.elapsed() < ms) {
    lido += s.readAll();
    if (inicioDoCorpo < 0) {
      const qsizetype fim = lido.indexOf("\r\n\r\n");
      if (fim >= 0) {
        inicioDoCorpo = fim + 4;
        r.cabecalhos = lido.left(fim);
        // The status is the second word of the head: "HTTP/1.1 200 OK" gives 200.
        r.status = r.cabecalhos.split(' ').value(1).toInt();
      }
    }
    if (inicioDoCorpo >= 0) {
      // A view: a copy per read makes a 50 MB answer quadratic.
      const QByteArrayView corpo = QByteArrayView(lido).sliced(inicioDoCorpo);
      const QByteArray tamanho = r.cabecalho("content-length");
      if (r.cabecalho("transfer-encoding").toLower() == "chunked") {
        if (const auto c = semPedacos(lido, inicioDoCorpo)) {
          r.corpo = *c;
          co_return r;
        }
      } else if (!tamanho.isEmpty() && corpo.size() >= tamanho.toLongLong()) {
        // Exactly the announced number of bytes is taken, which lets a connection that stays open
        // end the read without waiting for a close.
        r.corpo = corpo.first(tamanho.toLongLong()).toByteArray();
        co_return r;
      } else if (tamanho.isEmpty() && s.state() != QAbstractSocket::ConnectedState) {
        // Without a length or chunks, only the end of the connection marks the end of the body.
        r.corpo = corpo.toByteArray();
        co_return r;
      }
    }
    // A closed socket may still hold unread bytes, so the loop gives up only once the buffer is
    // empty as well.
    if (s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() == 0) break;
    // The short wait brings control back to the loop condition, so the overall limit holds even if
    // nothing ever arrives.
    EsperaDeSocket espera(&s, EsperaDeSocket::leitura, 200);
    co_await espera;
  }
  // A cut or late answer keeps the part that came, with its status, so that a test can still show
  // what it received.
  if (inicioDoCorpo >= 0) r.corpo = lido.mid(inicioDoCorpo);
  co_return r;
}

// One connection per request: the socket dies with this call, and "Connection: close" tells the
// server not to expect another one.
QCoro::Task<Resposta> pedir(quint16 porta, QByteArray caminho, QByteArray extras = {}, QByteArray metodo = "GET") {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, porta);
  EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 5000);
  const bool ok = co_await conectou;
  if (!ok) co_return Resposta{};
  // The blank line that ends the head follows extras directly, so extras must be empty or consist
  // of whole header lines, each with its own line break.
  const QByteArray bruto = metodo + ' ' + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extras +
                           "\r\n";
  Resposta r = co_await pedirEm(s, bruto);
  co_return r;
}

void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  // A fatal assertion leaves only this helper, not the test that called it. The failure is
  // recorded, but the caller carries on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
  f.write(conteudo);
}

// The secret and cookie of an address the server gave.
struct Acesso {
  quint16 porta = 0;
  QByteArray segredo;
  QByteArray cookie() const {
    // Cookies are shared between the ports of one host, so the port goes into the name to keep two
    // previews apart. The result is a complete header line, ready to be passed as extras.
    return "Cookie: " + ServidorPrevia::_nomeCookie(porta).toUtf8() + '=' + segredo + "\r\n";
  }
};

Acesso acessoDe(const QUrl &u) {
  // The secret is the first segment of the path, as in /SEGREDO/index.html. An address without
  // segments gives an empty secret.
  return {static_cast<quint16>(u.port()), u.path().split(u'/', Qt::SkipEmptyParts).value(0).toLatin1()};
}

class ServidorPreviaTest : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    raizDoProjeto = temporaria(QStringLiteral("site"));
    escrever(raizDoProjeto + QStringLiteral("/index.html"), "<link href=\"/css/estilo.css\">ola");
    escrever(raizDoProjeto + QStringLiteral("/css/estilo.css"), "body{color:red}");
    escrever(raizDoProjeto + QStringLiteral("/pasta com espaço/ação.html"), "acentos");
    // From here on come the baits: files inside the root that must never be served. The word SENHA
    // in them lets a test recognise a leak by the body, not only by the status.
    escrever(raizDoProjeto + QStringLiteral("/.env"), "SENHA=1");
    escrever(raizDoProjeto + QStringLiteral("/config/.env.local"), "SENHA=2");
    escrever(raizDoProjeto + QStringLiteral("/.git/config"), "[core]");
    escrever(raizDoProjeto + QStringLiteral("/.vexora/estado.json"), "{}");
    escrever(raizDoProjeto + QStringLiteral("/chaves/servidor.pem"), "-----BEGIN");
    escrever(raizDoProjeto + QStringLiteral("/meu_secret.txt"), "x");
    // This file exists but lies outside the root, so refusing it cannot be confused with not
    // finding it.
    escrever(temporaria(QStringLiteral("fora.txt")), "fora do projeto");
    // This has to come after the files are written: canonicalFilePath returns an empty string for
    // a path that does not exist.
    raizDoProjeto = QFileInfo(raizDoProjeto).canonicalFilePath();
  }
  void TearDown() override {
    // The servers are stopped first, while the base fixture and its folders are still in place.
    rodar(servidor.encerrar());
    ComPastas::TearDown();
  }
  // conteudo, when given, is unsaved text to be served in place of what the file holds on disk.
  QUrl abrir(const QString &relativo, std::optional<QString> conteudo = std::nullopt) {
    return rodar(servidor.abrir(QDir(raizDoProjeto).filePath(relativo), raizDoProjeto, conteudo)).uri;
  }
  // Turns the exception into its code, so a test can compare it as a value; an empty result means
  // that the opening succeeded.
  std::optional<QString> falhaAoAbrir(const QString &arquivo, const QString &raiz,
                                      std::optional<QString> conteudo = std::nullopt) {
    try {
      rodar(servidor.abrir(arquivo, raiz, conteudo));
    } catch (const FalhaServidorPrevia &f) {
      return f.codigo;
    }
    return std::nullopt;
  }

  ServidorPrevia servidor;
  QString raizDoProjeto;
};

TEST_F(ServidorPreviaTest, OEnderecoLevaOSegredoEOCookieAbreAsReferenciasDaRaiz) {
  const QUrl u = abrir(QStringLiteral("index.html"));
  EXPECT_EQ(u.host(), QStringLiteral("127.0.0.1"));
  const Acesso a = acessoDe(u);
  EXPECT_EQ(a.segredo.size(), 48);
  EXPECT_TRUE(u.path().endsWith(u"/index.html"));

  // The path is sent fully encoded, since blanks and accents cannot stand raw in a request line.
  const Resposta pagina = rodar(pedir(a.porta, u.path(QUrl::FullyEncoded).toUtf8()));
  EXPECT_EQ(pagina.status, 200);
  EXPECT_EQ(pagina.corpo, QByteArray("<link href=\"/css/estilo.css\">ola"));
  EXPECT_EQ(pagina.cabecalho("content-type"), QByteArray("text/html; charset=utf-8"));
  // The first answer reached through the secret hands out the cookie. That is what lets the page's
  // own references, which start at the root and do not carry the secret, be answered afterwards.
  const QByteArray cookie = pagina.cabecalho("set-cookie");
  EXPECT_TRUE(cookie.startsWith(QByteArray(ServidorPrevia::_nomeCookie(a.porta).toUtf8() + '=' + a.segredo))) << cookie.data();
  EXPECT_TRUE(cookie.contains("HttpOnly"));
  EXPECT_TRUE(cookie.contains("SameSite=Strict"));
  EXPECT_TRUE(cookie.contains("Path=/"));

  // The page's root-relative stylesheet, with the cookie only.
  const Resposta css = rodar(pedir(a.porta, "/css/estilo.css", a.cookie()));
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.corpo, QByteArray("body{color:red}"));
  EXPECT_EQ(css.cabecalho("content-type"), QByteArray("text/css; charset=utf-8"));
  // The root's index, and encoded names.
  EXPECT_EQ(rodar(pedir(a.porta, "/" + a.segredo)).corpo, QByteArray("<link href=\"/css/estilo.css\">ola"));
  const QUrl acentos = abrir(QStringLiteral("pasta com espaço/ação.html"));
  // Both the folder and the file name have characters outside ASCII, so this goes through encoding
  // on the way out and decoding in the server.
  const Resposta ra = rodar(pedir(a.porta, acentos.path(QUrl::FullyEncoded).toUtf8()));
  EXPECT_EQ(ra.corpo, QByteArray("acentos")) << ra.status << " " << acentos.path(QUrl::FullyEncoded).toStdString();
  // The same root keeps its port and secret.
  EXPECT_EQ(acessoDe(acentos).porta, a.porta);
  EXPECT_EQ(acessoDe(acentos).segredo, a.segredo);
}

TEST_F(ServidorPreviaTest, SemOSegredoNadaResponde) {
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  // The last path carries 47 of the 48 characters: a matching beginning must not be enough.
  for (const QByteArray &caminho : QList<QByteArray>{QByteArray("/index.html"), QByteArray("/"), QByteArray("/css/estilo.css"),
                                   "/" + a.segredo.left(47) + "/index.html"}) {
    // A refusal looks just like a missing file, with 404, no cookie and no body, so the answer
    // does not tell whether the path exists.
    const Resposta r = rodar(pedir(a.porta, caminho));
    EXPECT_EQ(r.status, 404) << caminho.data();
    EXPECT_TRUE(r.cabecalho("set-cookie").isEmpty()) << caminho.data();
    EXPECT_TRUE(r.corpo.isEmpty()) << caminho.data();
  }
  // The name and the length of this cookie are right and only its value is wrong, so the value
  // itself has to be compared.
  const QByteArray cookieErrado = "Cookie: " + ServidorPrevia::_nomeCookie(a.porta).toUtf8() + "=" +
                                  QByteArray(48, 'a') + "\r\n";
  EXPECT_EQ(rodar(pedir(a.porta, "/index.html", cookieErrado)).status, 404);
  // Another root has its own secret.
  const QString outra = temporaria(QStringLiteral("outro"));
  escrever(outra + QStringLiteral("/index.html"), "outro");
  const Acesso b = acessoDe(rodar(servidor.abrir(outra + QStringLiteral("/index.html"), outra)).uri);
  EXPECT_NE(b.porta, a.porta);
  EXPECT_NE(b.segredo, a.segredo);
  // The cookie of the first root opens nothing in the second one: its name is built from the other
  // port and its value is the other secret.
  EXPECT_EQ(rodar(pedir(b.porta, "/index.html", a.cookie())).status, 404);
}

TEST_F(ServidorPreviaTest, SegredosDoProjetoEForaDaRaizNuncaSaem) {
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  const QByteArray s = "/" + a.segredo;
  struct Caso {
    QByteArray caminho;
    int status;
  };
  // Two refusals are told apart: 404 for protected or missing names inside the root, 403 for paths
  // that leave it. Encoded dots, slashes and backslashes must be judged after decoding. So
  // "/css/..%2f.env" climbs one level, lands on the .env of the root and gets 404, while
  // "/css/..%2f..%2ffora.txt" climbs two, leaves the root and gets 403.
  const Caso casos[] = {
      {s + "/.env", 404},
      {s + "/%2Eenv", 404},
      {s + "/.ENV", 404},
      {s + "/config/.env.local", 404},
      {s + "/.git/config", 404},
      {s + "/.git%2fconfig", 404},
      {s + "/.git%5cconfig", 404},
      {s + "/.vexora/estado.json", 404},
      {s + "/chaves/servidor.pem", 404},
      {s + "/meu_secret.txt", 404},
      {s + "/css/..%2f.env", 404},
      {s + "/../fora.txt", 403},
      {s + "/%2e%2e/fora.txt", 403},
      {s + "/%2e%2e%2ffora.txt", 403},
      {s + "/..%5cfora.txt", 403},
      {s + "/css/%2e%2e/%2e%2e/fora.txt", 403},
      {s + "/index.html%00.png", 404},
      {s + "/nao-existe.html", 404},
      {s + "/" + QByteArray(10000, 'a'), 404},
      {"/css/..%2f..%2ffora.txt", 403},
  };
  for (const Caso &c : casos) {
    // The cookie goes along with each request, so the status depends on the path and not on
    // missing access.
    const Resposta r = rodar(pedir(a.porta, c.caminho, a.cookie()));
    // The path is shortened in the message because one of the cases is ten thousand characters
    // long.
    EXPECT_EQ(r.status, c.status) << c.caminho.left(80).data();
    EXPECT_FALSE(r.corpo.contains("SENHA")) << c.caminho.left(80).data();
    EXPECT_FALSE(r.corpo.contains("fora do projeto")) << c.caminho.left(80).data();
  }
  // A backslash separates like a slash.
  EXPECT_EQ(rodar(pedir(a.porta, s + "/css%5cestilo.css")).corpo, QByteArray("body{color:red}"));
  // The address carries the valid secret, so the 405 is about the method alone.
  EXPECT_EQ(rodar(pedir(a.porta, s + "/index.html", {}, "POST")).status, 405);
  EXPECT_EQ(rodar(pedir(a.porta, s + "/index.html", {}, "DELETE")).status, 405);
}

#ifndef _WIN32
// Left out on Windows, where QFile::link creates a shortcut file and not a symbolic link.
TEST_F(ServidorPreviaTest, UmLinkQueApontaParaForaNaoSai) {
  ASSERT_TRUE(QFile::link(temporaria(QStringLiteral("fora.txt")), raizDoProjeto + QStringLiteral("/atalho.txt")));
  ASSERT_TRUE(QFile::link(raizDoProjeto + QStringLiteral("/.env"), raizDoProjeto + QStringLiteral("/publico.txt")));
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  // A link is judged by where it leads, not by its own harmless name: one target lies outside the
  // root and gives 403, the other is the protected .env inside it and gives 404.
  EXPECT_EQ(rodar(pedir(a.porta, "/atalho.txt", a.cookie())).status, 403);
  EXPECT_EQ(rodar(pedir(a.porta, "/publico.txt", a.cookie())).status, 404);
}
#endif

TEST_F(ServidorPreviaTest, FalhasAoAbrir) {
  EXPECT_EQ(falhaAoAbrir(temporaria(QStringLiteral("fora.txt")), raizDoProjeto), QStringLiteral("arquivo_fora_do_projeto"));
  // The path begins with the root as text, so a plain prefix comparison would accept it; the ".."
  // has to be resolved first.
  EXPECT_EQ(falhaAoAbrir(raizDoProjeto + QStringLiteral("/../fora.txt"), raizDoProjeto),
            QStringLiteral("arquivo_fora_do_projeto"));
  EXPECT_EQ(falhaAoAbrir(raizDoProjeto + QStringLiteral("/sumiu.html"), raizDoProjeto),
            QStringLiteral("arquivo_inexistente"));
  // The file does exist here, yet the missing root is what gets reported.
  EXPECT_EQ(falhaAoAbrir(raizDoProjeto + QStringLiteral("/index.html"), temporaria(QStringLiteral("sumiu"))),
            QStringLiteral("raiz_inexistente"));
  EXPECT_EQ(mensagemFalhaServidorPrevia(QStringLiteral("php_nao_instalado")),
            QStringLiteral("PHP não está instalado neste aparelho. Instale o PHP para executar a prévia."));
  // A code without a message of its own still appears in the general one, so the cause is not
  // lost.
  EXPECT_EQ(mensagemFalhaServidorPrevia(QStringLiteral("outra")),
            QStringLiteral("Não consegui iniciar a prévia local (outra)."));
}

TEST_F(ServidorPreviaTest, TextoNaoSalvoServidoEmLugarDoArquivoAteAProximaAbertura) {
  // The size makes the answer pass through many partial writes and reads; a body cut short or held
  // up would show in the comparison of sizes.
  QString grande(50 * 1024 * 1024, QLatin1Char('z'));
  grande.prepend(QStringLiteral("<p>não salvo</p>"));
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html"), grande));
  const Resposta r = rodar(pedir(a.porta, "/" + a.segredo + "/index.html"));
  EXPECT_EQ(r.status, 200);
  // Sizes are compared in UTF-8 bytes: the accented letter in the prefix is one character in the
  // QString but two bytes on the wire.
  EXPECT_EQ(r.corpo.size(), grande.toUtf8().size());
  EXPECT_TRUE(r.corpo.startsWith(QStringLiteral("<p>não salvo</p>").toUtf8()));
  // Opening the same file again without text discards the unsaved version, and the next request
  // reads the disk.
  abrir(QStringLiteral("index.html"));
  EXPECT_EQ(rodar(pedir(a.porta, "/" + a.segredo + "/index.html")).corpo,
            QByteArray("<link href=\"/css/estilo.css\">ola"));
}

TEST_F(ServidorPreviaTest, UmClienteParadoNaoSeguraOsOutros) {
  // The file has to be far larger than what the system buffers for a connection, or the server
  // could finish writing and nothing would stall.
  escrever(raizDoProjeto + QStringLiteral("/grande.bin"), QByteArray(64 * 1024 * 1024, 'g'));
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  QTcpSocket parado;
  // With a bounded read buffer Qt stops taking data from the system, so the server's writes back
  // up.
  parado.setReadBufferSize(1024);
  parado.connectToHost(QHostAddress::LocalHost, a.porta);
  EsperaDeSocket conectou(&parado, EsperaDeSocket::conexao, 5000);
  // A coroutine lambda keeps its captures in the closure object, not in the coroutine. The closure
  // here is a temporary that lives until the end of the statement, and rodar has finished by then,
  // so the reference stays valid.
  ASSERT_TRUE(rodar([&]() -> QCoro::Task<bool> { co_return co_await conectou; }()));
  parado.write("GET /" + a.segredo + "/grande.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  // The stalled client reads nothing from here on.
  QElapsedTimer relogio;
  relogio.start();
  for (int i = 0; i < 20; ++i) {
    const Resposta r = rodar(pedir(a.porta, "/css/estilo.css", a.cookie()));
    ASSERT_EQ(r.status, 200) << i;
  }
  // Twenty small requests share these five seconds; one that had to wait for the stalled client
  // would use them up.
  EXPECT_LT(relogio.elapsed(), 5000);
  // Closes at once without trying to finish the transfer that is still pending.
  parado.abort();
}

TEST_F(ServidorPreviaTest, VariosPedidosNaMesmaConexao) {
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, a.porta);
  EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 5000);
  ASSERT_TRUE(rodar([&]() -> QCoro::Task<bool> { co_return co_await conectou; }()));
  for (int i = 0; i < 50; ++i) {
    // There is no "Connection: close" here, so each answer has to state where it ends. Bytes left
    // over from one would show up at the start of the next.
    const Resposta r = rodar(pedirEm(s, "GET /css/estilo.css HTTP/1.1\r\nHost: 127.0.0.1\r\n" + a.cookie() + "\r\n"));
    ASSERT_EQ(r.status, 200) << i;
    ASSERT_EQ(r.corpo, QByteArray("body{color:red}")) << i;
  }
}

// A request is judged by its head: without the secret it gets its 404 at
// once whatever body it announces, which is never read; with it, a body
// past the ceiling is refused at once too.
TEST_F(ServidorPreviaTest, OCorpoNaoEhLidoAntesDoSegredo) {
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  const QByteArray enorme = "Content-Length: 1500000000\r\n";
  // Access is judged before the body: the same oversized length gives 404 without the secret and
  // 413 with it, whether the secret comes in the path or in the cookie. A chunked body announces
  // no length and gets 411.
  const struct {
    QByteArray caminho, extras;
    int status;
  } casos[] = {
      {"/index.html", enorme, 404},
      {"/" + a.segredo + "/index.html", enorme, 413},
      {"/index.html", a.cookie() + enorme, 413},
      {"/" + a.segredo + "/index.html", "Transfer-Encoding: chunked\r\n", 411},
  };
  for (const auto &c : casos) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, a.porta);
    EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 5000);
    ASSERT_TRUE(rodar([&]() -> QCoro::Task<bool> { co_return co_await conectou; }()));
    // Only three bytes of body are ever sent. A server that waited for the announced rest would
    // exceed the five seconds, and the status would stay 0.
    const Resposta r = rodar(pedirEm(s, "POST " + c.caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.extras + "\r\nxyz", 5000));
    EXPECT_EQ(r.status, c.status) << c.caminho.left(12).data() << " " << c.extras.data();
    EXPECT_TRUE(r.corpo.isEmpty());
  }
  // A small body is read past and the connection serves on.
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, a.porta);
  EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 5000);
  ASSERT_TRUE(rodar([&]() -> QCoro::Task<bool> { co_return co_await conectou; }()));
  // The five bytes must be consumed with this request. Left in the stream, they would turn the
  // next request line into "abcdeGET".
  EXPECT_EQ(rodar(pedirEm(s, "GET /css/estilo.css HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n" + a.cookie() +
                                 "\r\nabcde")).corpo,
            QByteArray("body{color:red}"));
  EXPECT_EQ(rodar(pedirEm(s, "GET /css/estilo.css HTTP/1.1\r\nHost: x\r\n" + a.cookie() + "\r\n")).corpo,
            QByteArray("body{color:red}"));
}

// A connection that shows no secret in time is dropped, one that did stays
// while it is busy; past the ceiling of one address, new connections are
// closed as they arrive.
TEST_F(ServidorPreviaTest, ConexoesSemSegredoCaemNoPrazoEComTeto) {
  const auto autenticacao = ServidorPrevia::limiteDaAutenticacao;
  // The limit is static and shared by all servers in the program. A destructor restores it because
  // a failed ASSERT leaves the test early and would skip a plain assignment at the end.
  struct Volta {
    std::chrono::milliseconds valor;
    ~Volta() { ServidorPrevia::limiteDaAutenticacao = valor; }
  } volta{autenticacao};
  const Acesso a = acessoDe(abrir(QStringLiteral("index.html")));
  const auto conectar = [&](QTcpSocket &s) {
    s.connectToHost(QHostAddress::LocalHost, a.porta);
    EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 5000);
    return rodar([&]() -> QCoro::Task<bool> { co_return co_await conectou; }());
  };
  const auto caiu = [](QTcpSocket &s, int ms) {
    // qWaitFor keeps the event loop running, without which the socket would never notice that the
    // other side has closed.
    return QTest::qWaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, ms);
  };

  // The short limit is set before the three sockets connect, so it is in force from the start of
  // each connection.
  ServidorPrevia::limiteDaAutenticacao = std::chrono::milliseconds(300);
  QTcpSocket calado, pelaMetade, atendido;
  ASSERT_TRUE(conectar(calado));
  ASSERT_TRUE(conectar(pelaMetade));
  ASSERT_TRUE(conectar(atendido));
  // Part of a request line with 20 of the 48 characters of the secret counts the same as silence:
  // sending something does not buy more time.
  pelaMetade.write("GET /" + a.segredo.left(20));
  EXPECT_EQ(rodar(pedirEm(atendido, "GET /css/estilo.css HTTP/1.1\r\nHost: x\r\n" + a.cookie() + "\r\n")).status, 200);
  EXPECT_TRUE(caiu(calado, 5000));
  EXPECT_TRUE(caiu(pelaMetade, 5000));
  // Its request was answered with the right cookie, so the deadline that dropped the other two no
  // longer applies to it.
  EXPECT_EQ(atendido.state(), QAbstractSocket::ConnectedState);

  // The long limit keeps these idle connections from being dropped for their silence, so any that
  // close are closed by the ceiling.
  ServidorPrevia::limiteDaAutenticacao = std::chrono::milliseconds(60000);
  std::vector<std::unique_ptr<QTcpSocket>> abertos;
  for (int i = 0; i < ServidorPrevia::kConexoesPorEndereco; ++i) {
    abertos.push_back(std::make_unique<QTcpSocket>());
    ASSERT_TRUE(conectar(*abertos.back()));
  }
  QTcpSocket demais;
  // Connecting succeeds even past the ceiling, because the system completes the handshake before
  // the server gets to refuse; the refusal shows only as a close afterwards.
  ASSERT_TRUE(conectar(demais));
  EXPECT_TRUE(caiu(demais, 5000));
  // "atendido" holds one place: the last of the others was refused too.
  EXPECT_TRUE(caiu(*abertos.back(), 5000));
  // The bound i + 1 leaves out the last socket, just seen refused; all the earlier ones must still
  // be connected.
  for (int i = 0; i + 1 < ServidorPrevia::kConexoesPorEndereco; ++i)
    EXPECT_EQ(abertos[size_t(i)]->state(), QAbstractSocket::ConnectedState) << i;
}

// PHP's own server behind the same rules.
class ServidorPhpTest : public ServidorPreviaTest {
protected:
  void SetUp() override {
    ServidorPreviaTest::SetUp();
    // The base SetUp runs first because TearDown is called even after a skip and needs a prepared
    // fixture.
    if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty()) GTEST_SKIP() << "sem PHP";
    // The page prints what only a running PHP can know: a sum, its working directory and the path
    // it believes it was asked for.
    escrever(raizDoProjeto + QStringLiteral("/pagina.php"),
             "<?php echo 'soma=' . (2 + 3) . ';dir=' . basename(getcwd()) . ';self=' . $_SERVER['PHP_SELF']; ?>");
    escrever(raizDoProjeto + QStringLiteral("/api/lista.php"), "<?php header('Content-Type: application/json'); "
                                                               "echo json_encode(['q' => $_GET['q'] ?? null]);");
  }
};

TEST_F(ServidorPhpTest, APaginaRodaEOsArquivosEstaticosSaemPeloRoteador) {
  const QUrl u = abrir(QStringLiteral("pagina.php"));
  const Acesso a = acessoDe(u);
  const Resposta r = rodar(pedir(a.porta, u.path(QUrl::FullyEncoded).toUtf8()));
  EXPECT_EQ(r.status, 200);
  // The 5 shows that the code ran and was not sent as text. The path reported by PHP no longer has
  // the secret in front of it, and the working directory is the project root.
  EXPECT_EQ(r.corpo, QByteArray("soma=5;dir=site;self=/pagina.php"));
  EXPECT_TRUE(r.cabecalho("set-cookie").startsWith(QByteArray(ServidorPrevia::_nomeCookie(a.porta).toUtf8() + '=' + a.segredo)));
  const Resposta api = rodar(pedir(a.porta, "/api/lista.php?q=ola", a.cookie()));
  // The query string has to survive the trip through the router and reach the script.
  EXPECT_EQ(api.corpo, QByteArray("{\"q\":\"ola\"}"));
  const Resposta css = rodar(pedir(a.porta, "/css/estilo.css", a.cookie()));
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.corpo, QByteArray("body{color:red}"));
  EXPECT_EQ(css.cabecalho("content-type"), QByteArray("text/css; charset=utf-8"));
  // The server's router file is this user's alone.
  ASSERT_EQ(servidor._roteadores().size(), 1);
  // The mask picks out the read bits of the group and of others; both have to be clear.
  EXPECT_EQ(QFile::permissions(servidor._roteadores()[0]) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
}

TEST_F(ServidorPhpTest, OsMesmosSegredosEOsMesmosLimites) {
  const Acesso a = acessoDe(abrir(QStringLiteral("pagina.php")));
  const QByteArray s = "/" + a.segredo;
  EXPECT_EQ(rodar(pedir(a.porta, "/pagina.php")).status, 404);
  EXPECT_TRUE(rodar(pedir(a.porta, "/pagina.php")).cabecalho("set-cookie").isEmpty());
  for (const QByteArray &caminho : QList<QByteArray>{s + "/.env", s + "/%2eenv", s + "/config/.env.local", s + "/.git/config", s + "/.git%5cconfig",
        s + "/chaves/servidor.pem", s + "/%2e%2e/fora.txt", s + "/..%2ffora.txt", s + "/..%5cfora.txt",
        s + "/index.html%00.php", s + "/nada.php"}) {
    const Resposta r = rodar(pedir(a.porta, caminho));
    // Behind PHP a path that leaves the root also gives 404, where the static server answers 403.
    EXPECT_EQ(r.status, 404) << caminho.data();
    EXPECT_FALSE(r.corpo.contains("SENHA")) << caminho.data();
    EXPECT_FALSE(r.corpo.contains("fora do projeto")) << caminho.data();
  }
}

TEST_F(ServidorPhpTest, TextoNaoSalvoEPhpAusente) {
  // PHP runs the file from disk, so unsaved text for a PHP page is refused with a code of its own
  // and not silently ignored.
  EXPECT_EQ(falhaAoAbrir(raizDoProjeto + QStringLiteral("/pagina.php"), raizDoProjeto, QStringLiteral("<?php")),
            QStringLiteral("php_nao_salvo"));
  // Replacing the lookup simulates a machine without PHP, even though this test only runs where
  // PHP is installed.
  servidor.localizarPhp = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  EXPECT_EQ(falhaAoAbrir(raizDoProjeto + QStringLiteral("/pagina.php"), raizDoProjeto),
            QStringLiteral("php_nao_instalado"));
  EXPECT_TRUE(servidor._roteadores().isEmpty());
}

TEST_F(ServidorPhpTest, UmPhpQueNaoSobeEhFalhaSemSobras) {
  const QString falso = temporaria(QStringLiteral("php-falso"));
  escrever(falso, "#!/bin/sh\nexit 3\n");
  QFile::setPermissions(falso, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  servidor.localizarPhp = [falso]() -> QCoro::Task<std::optional<QString>> { co_return falso; };
  EXPECT_EQ(falhaAoAbrir(raizDoProjeto + QStringLiteral("/pagina.php"), raizDoProjeto),
            QStringLiteral("php_nao_iniciou"));
  EXPECT_TRUE(servidor._processosPhp().isEmpty());
  EXPECT_TRUE(servidor._roteadores().isEmpty());
  // The folder itself is searched too, so a router file that the server had merely forgotten about
  // would still be noticed.
  EXPECT_TRUE(QDir(Pastas::atuais().temporaria).entryList({QStringLiteral("vexora-preview-*")}).isEmpty());
}

#ifndef _WIN32
TEST_F(ServidorPhpTest, UmPhpMortoEhTrocadoEEncerrarNaoDeixaNada) {
  const QUrl primeiro = abrir(QStringLiteral("pagina.php"));
  ASSERT_EQ(servidor._processosPhp().size(), 1);
  const qint64 pid = servidor._processosPhp()[0];
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  // Until the system has closed its port.
  for (int i = 0; i < 100; ++i) {
    QTcpSocket sonda;
    sonda.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(primeiro.port()));
    // A connection that fails is the sign that the port is closed. The loop tries at most a
    // hundred times, so it cannot hang.
    if (!sonda.waitForConnected(200)) break;
    sonda.abort();
    QThread::msleep(20);
  }
  const QUrl segundo = abrir(QStringLiteral("pagina.php"));
  ASSERT_EQ(servidor._processosPhp().size(), 1);
  // Still one process but with another number: the dead one was replaced and not merely kept in
  // the list.
  EXPECT_NE(servidor._processosPhp()[0], pid);
  const Acesso a = acessoDe(segundo);
  EXPECT_EQ(rodar(pedir(a.porta, segundo.path(QUrl::FullyEncoded).toUtf8())).status, 200);
  // Concurrent openings share one server.
  const QString outra = temporaria(QStringLiteral("outro"));
  escrever(outra + QStringLiteral("/i.php"), "<?php echo 7;");
  auto t1 = servidor.abrir(outra + QStringLiteral("/i.php"), outra);
  // A QCoro task starts running when it is created, so the second opening begins before the first
  // has been waited for. Equal addresses show that it joined the server already being started.
  auto t2 = servidor.abrir(outra + QStringLiteral("/i.php"), outra);
  const QUrl u1 = rodar(std::move(t1)).uri;
  const QUrl u2 = rodar(std::move(t2)).uri;
  EXPECT_EQ(u1, u2);
  // One process for each root, two in all; a third would mean that each opening had started its
  // own.
  ASSERT_EQ(servidor._processosPhp().size(), 2);
  // Both lists are copied now because encerrar empties them, and the copies are needed to check
  // what is left in the system.
  const QList<qint64> vivos = servidor._processosPhp();
  const QStringList roteadores = servidor._roteadores();
  ASSERT_EQ(roteadores.size(), 2);
  rodar(servidor.encerrar());
  EXPECT_TRUE(servidor._processosPhp().isEmpty());
  for (const QString &r : roteadores) EXPECT_FALSE(QFileInfo::exists(r)) << r.toStdString();
  // Signal 0 delivers nothing and only asks whether the process exists. A zombie would still
  // answer, so the processes must also have been reaped.
  for (qint64 p : vivos) EXPECT_NE(::kill(static_cast<pid_t>(p), 0), 0) << p;
  // No one listens on the port any more, so the connection fails and the status stays 0.
  EXPECT_EQ(rodar(pedir(a.porta, segundo.path(QUrl::FullyEncoded).toUtf8())).status, 0);
}

#ifdef __linux__
// The test program runs itself as the parent that starts PHP and is killed
// without a chance to end it.
TEST(ServidorPhpPreso, Filho) {
  const QString anotacao = qEnvironmentVariable("VEXORA_PHP_PRESO");
  // In an ordinary run the variable is not set and this test steps aside; it does its work only
  // when the next test starts the program again.
  if (anotacao.isEmpty()) GTEST_SKIP() << "só como processo filho";
  QProcess php;
  php.setProgram(QStringLiteral("php"));
  php.setArguments({QStringLiteral("-r"), QStringLiteral("sleep(60);")});
  // The order matters: one call prepares the process object before start, the other needs the
  // child already running.
  prepararFilhoPreso(php);
  php.start();
  ASSERT_TRUE(php.waitForStarted());
  prenderFilho(php);
  QFile f(anotacao);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The process number in this file tells the waiting test both that PHP is running and which
  // process to watch.
  f.write(QByteArray::number(php.processId()));
  f.close();
  // Stays alive with PHP still open until it is killed from outside, so no destructor gets to end
  // the child.
  QThread::sleep(60);
}

TEST(ServidorPhpPreso, OPhpMorreComOProgramaQueOAbriu) {
  if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty()) GTEST_SKIP() << "sem PHP";
  QTemporaryDir pasta;
  const QString anotacao = pasta.filePath(QStringLiteral("pid"));
  QProcess pai;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("VEXORA_PHP_PRESO"), anotacao);
  pai.setProcessEnvironment(ambiente);
  // The program starts itself with a filter that selects only the child test; the variable tells
  // it where to leave the process number.
  pai.setProgram(QCoreApplication::applicationFilePath());
  pai.setArguments({QStringLiteral("--gtest_filter=ServidorPhpPreso.Filho")});
  pai.setStandardOutputFile(QProcess::nullDevice());
  pai.start();
  ASSERT_TRUE(pai.waitForStarted());
  qint64 pid = 0;
  // Waits up to ten seconds, 200 times 50 ms. A file that is missing or still empty reads as 0 and
  // the loop goes on.
  for (int i = 0; i < 200 && pid == 0; ++i) {
    QThread::msleep(50);
    QFile f(anotacao);
    if (f.open(QIODevice::ReadOnly)) pid = f.readAll().toLongLong();
  }
  ASSERT_GT(pid, 0);
  // PHP has to be alive at this point; otherwise its absence later would prove nothing.
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);
  // On Unix this is SIGKILL, which the parent can neither catch nor use to clean up.
  pai.kill();
  pai.waitForFinished();
  bool morreu = false;
  // Five seconds at most, well below the sixty that the script sleeps, so PHP ending by itself
  // cannot pass for the expected death.
  for (int i = 0; i < 100 && !morreu; ++i) {
    QThread::msleep(50);
    // Gone, or a zombie waiting for init to reap it.
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    // The third field of the stat file is the state of the process. Splitting at blanks finds it
    // because the name between parentheses, php, contains none.
    morreu = !estado.open(QIODevice::ReadOnly) || estado.readAll().split(' ').value(2) == "Z";
  }
  EXPECT_TRUE(morreu);
  // If the check has failed, the process is ended here so that it does not outlive the tests.
  if (!morreu) ::kill(static_cast<pid_t>(pid), SIGKILL);
}
#endif
#endif

// A real browser loads a page whose stylesheet, script and picture start at
// the root: the cookie the first answer set opens them.
TEST_F(ServidorPreviaTest, UmNavegadorDeVerdadeCarregaAsReferenciasDaRaiz) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (chromium.isEmpty()) GTEST_SKIP() << "sem Chromium";
  QImage ponto(4, 4, QImage::Format_RGB32);
  // Picture, script and stylesheet each paint a colour of their own, so the screenshot shows which
  // of them was loaded.
  ponto.fill(QColor(0, 0, 255));
  ASSERT_TRUE(QDir().mkpath(raizDoProjeto + QStringLiteral("/img")));
  ASSERT_TRUE(ponto.save(raizDoProjeto + QStringLiteral("/img/ponto.png")));
  escrever(raizDoProjeto + QStringLiteral("/app/pagina.html"),
           "<!doctype html><html><head><link rel=stylesheet href=\"/css/pagina.css\">"
           "<script src=\"/js/pinta.js\"></script></head><body>"
           "<div id=js></div><img src=\"/img/ponto.png\" style=\"position:fixed;left:100px;top:0;width:100px;"
           "height:100px\"></body></html>");
  escrever(raizDoProjeto + QStringLiteral("/css/pagina.css"), "html,body{margin:0;background:rgb(255,0,0)}");
  escrever(raizDoProjeto + QStringLiteral("/js/pinta.js"),
           "addEventListener('DOMContentLoaded',function(){var d=document.getElementById('js');"
           "d.style.cssText='position:fixed;left:0;top:0;width:100px;height:100px;background:rgb(0,255,0)';});");
  const QUrl u = abrir(QStringLiteral("app/pagina.html"));
  const QString foto = temporaria(QStringLiteral("foto.png"));
  QProcess p;
  p.setProgram(chromium);
  // A profile folder of its own keeps the run apart from a browser the user may have open and from
  // cookies of earlier runs.
  p.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                  QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + temporaria(QStringLiteral("perfil")),
                  QStringLiteral("--window-size=300,200"), QStringLiteral("--screenshot=") + foto,
                  u.toString(QUrl::FullyEncoded)});
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start();
  // The server lives in this same program, so the wait has to keep the event loop running; a
  // blocking wait would leave the browser without answers.
  const bool terminou = rodar(processoTerminado(&p, 60000));
  // The browser is stopped before the assertion below can leave the test.
  if (!terminou) p.kill();
  ASSERT_TRUE(terminou);
  const QImage imagem(foto);
  ASSERT_FALSE(imagem.isNull());
  // In a window of 300 by 200 the script's square covers x from 0 to 100 and the picture 100 to
  // 200, both down to y = 100. The last point, 250 and 150, lies outside both and shows the
  // background.
  EXPECT_EQ(QColor(imagem.pixel(50, 50)), QColor(0, 255, 0));   // the script
  EXPECT_EQ(QColor(imagem.pixel(150, 50)), QColor(0, 0, 255));  // the picture
  EXPECT_EQ(QColor(imagem.pixel(250, 150)), QColor(255, 0, 0)); // the stylesheet
}

}  // namespace
