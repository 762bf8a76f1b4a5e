// The service client's request frame against loopback peers that record the
// bytes it sends and answer with exactly the bytes each case gives.
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/enderecos.h"
#include "sync/qb_sync.h"
#include "sync/servidor_cru.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Gives the sentence of the LlmException, or "sem falha" when the call succeeds, a text that
// matches none of the expected sentences. Other exceptions pass through.
QString falha(QCoro::Task<Json> &&t) {
  try {
    rodar(std::move(t));
  } catch (const LlmException &e) {
    return e.mensagem;
  }
  return QStringLiteral("sem falha");
}

} // namespace

// Blanks around the base and slashes at its end are trimmed. _url then adds "/qb" under "/v1",
// while _urlNuvem leaves "/v1" out and starts from the host's root.
TEST(QuadroDoServico, EnderecosDeQualquerFormaDaBase) {
  for (const QString base : {QStringLiteral("http://127.0.0.1:8765/v1"), QStringLiteral("  http://127.0.0.1:8765/v1  "),
                             QStringLiteral("http://127.0.0.1:8765/v1///")}) {
    QbSync qb(base, QStringLiteral("k"));
    EXPECT_EQ(qb._url(QStringLiteral("/me")).toString(), QStringLiteral("http://127.0.0.1:8765/v1/qb/me")) << base.toStdString();
    EXPECT_EQ(qb._urlNuvem(QStringLiteral("/sessoes")).toString(), QStringLiteral("http://127.0.0.1:8765/ssh-nuvem/sessoes"));
  }
  QbSync semPorta(QStringLiteral("https://api.exemplo.test/v1/"), QStringLiteral("k"));
  EXPECT_EQ(semPorta._urlNuvem(QStringLiteral("/ligar")).toString(), QStringLiteral("https://api.exemplo.test/ssh-nuvem/ligar"));
  // A query map replaces the path's own query and is encoded.
  const QUrl u = semPorta._url(QStringLiteral("/x?velho=1"), Consulta{{QStringLiteral("q"), QStringLiteral("a b&c=ç")}});
  // FullyEncoded is needed because QUrl's default text decodes for reading. The '&' and '=' of the
  // value become %26 and %3D, so the value cannot begin another parameter, and ç goes as its two
  // UTF-8 bytes.
  EXPECT_EQ(u.toString(QUrl::FullyEncoded), QStringLiteral("https://api.exemplo.test/v1/qb/x?q=a%20b%26c%3D%C3%A7"));
  EXPECT_EQ(semPorta._url(QStringLiteral("/x?velho=1")).query(), QStringLiteral("velho=1"));
}

TEST(QuadroDoServico, CabecalhosNaOrdemERevisaoSoQuandoDada) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("vx-chave"));
  OpcoesDoEnvio o;
  o.body = Json{{"a", "é"}};
  o.ifMatch = QStringLiteral("7");
  // The caller's accept takes the default's value but keeps its place in the order; a name outside
  // the fixed set is simply added.
  o.cabecalhos = {cabecalho("accept", "text/plain"), cabecalho("x-vexora-aparelho", "ap-1")};
  rodar(qb._send("PATCH", qb._url(QStringLiteral("/memories/1")), o));
  rodar(qb._send("GET", qb._url(QStringLiteral("/me"))));
  ASSERT_EQ(s.pedidos.size(), 2);
  const PedidoRecebido &p = s.pedidos[0];
  EXPECT_EQ(p.metodo, "PATCH");
  QList<QByteArray> nomes;
  // Header names do not depend on case, so they are compared in lower case.
  for (const auto &c : p.cabecalhos) nomes << c.first.toLower();
  const QList<QByteArray> fixos = {"authorization", "content-type", "accept", "user-agent", "x-vexora-client", "if-match"};
  // Each fixed header must come after the previous one. Starting at -1 also catches a missing
  // header, because indexOf then returns -1, which is not greater.
  qsizetype antes = -1;
  for (const QByteArray &n : fixos) {
    const qsizetype i = nomes.indexOf(n);
    ASSERT_GT(i, antes) << n.toStdString();
    antes = i;
  }
  EXPECT_EQ(p.cabecalho("Authorization"), "Bearer vx-chave");
  EXPECT_EQ(p.cabecalho("Accept"), "text/plain");
  EXPECT_EQ(p.cabecalho("User-Agent"), "VexoraZade/1.1.0");
  EXPECT_EQ(p.cabecalho("X-Vexora-Client"), "velorin-qb");
  EXPECT_EQ(p.cabecalho("If-Match"), "7");
  EXPECT_EQ(p.cabecalho("x-vexora-aparelho"), "ap-1");
  // The body is compact JSON in UTF-8: é stays a letter and is not written as an escape.
  EXPECT_EQ(p.corpo, QByteArray("{\"a\":\"é\"}"));
  EXPECT_FALSE(s.pedidos[1].tem("If-Match"));
  EXPECT_TRUE(s.pedidos[1].corpo.isEmpty());
  EXPECT_EQ(s.abertas, 0); // the request's own connection is gone
}

// A success answer reaches callers as an object: an empty or blank body becomes {}, and a value
// that is not an object is wrapped under "data". Text that does not parse is a failure even with
// status 200.
TEST(QuadroDoServico, CorposDeSucessoViramObjeto) {
  struct Caso {
    QByteArray corpo;
    const char *esperado; // the object, or nullptr for a failure
  };
  // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue one, so this is well-formed JSON
  // around invalid text.
  QByteArray utf8Ruim = "{\"a\":\"\xC3\x28\"}";
  const std::vector<Caso> casos = {
      {"", "{}"},
      {"  \n", "{}"},
      {"null", "{\"data\":null}"},
      {"[1,2]", "{\"data\":[1,2]}"},
      {"5", "{\"data\":5}"},
      {"\"x\"", "{\"data\":\"x\"}"},
      {"{\"ok\":true}", "{\"ok\":true}"},
      {"{quebrado", nullptr},
      {utf8Ruim, nullptr},
  };
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"));
  for (const Caso &c : casos) {
    s.responder(200, c.corpo);
    if (c.esperado) {
      EXPECT_EQ(json::texto(rodar(qb._send("GET", qb._url(QStringLiteral("/me"))))), c.esperado) << c.corpo.toStdString();
    } else {
      EXPECT_THROW(rodar(qb._send("GET", qb._url(QStringLiteral("/me")))), LlmException) << c.corpo.toStdString();
    }
  }
}

TEST(QuadroDoServico, RecusasDoServico) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("vx-segredo-123"));
  // 409 with the body's kind and details, and without any.
  s.responder(409, R"j({"error":{"type":"conflict","message":"revisão atual (4)"}})j");
  try {
    rodar(qb.delete_(QStringLiteral("c1"), 3));
    FAIL();
  } catch (const LlmException &e) {
    // The person sees the client's own conflict sentence; the service's wording is kept in
    // detalhes only.
    EXPECT_EQ(e.mensagem, QbSync::kConflito);
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.tipo, QStringLiteral("conflict"));
    // Fatal, because the next line dereferences detalhes.
    ASSERT_TRUE(e.detalhes);
    EXPECT_EQ(json::str(*e.detalhes, "message"), QStringLiteral("revisão atual (4)"));
  }
  s.responder(409, "");
  try {
    rodar(qb.delete_(QStringLiteral("c1"), 3));
    FAIL();
  } catch (const LlmException &e) {
    // Without a body the sentence and the status are the same, so callers can recognise a conflict
    // by either.
    EXPECT_EQ(e.mensagem, QbSync::kConflito);
    EXPECT_EQ(e.status, 409);
  }
  // An HTML error page of a proxy reads as its status, and a key the
  // service quotes never reaches the text.
  s.responder(502, "<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad Gateway</h1></center>"
                   "<hr><center>nginx/1.22.1</center></body></html>",
              "text/html");
  try {
    rodar(qb.me());
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 502);
    EXPECT_FALSE(e.mensagem.contains(QLatin1String("<html"))) << e.mensagem.toStdString();
  }
  s.responder(401, R"({"error":{"type":"invalid_credentials","message":"chave vx-segredo-123 recusada"}})");
  try {
    rodar(qb.me());
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 401);
    EXPECT_EQ(e.tipo, QStringLiteral("invalid_credentials"));
    EXPECT_FALSE(e.mensagem.contains(QLatin1String("vx-segredo-123")));
    // detalhes carries the service's answer, so the key has to be removed there as well as from
    // the message.
    EXPECT_FALSE(json::qtexto(*e.detalhes).contains(QLatin1String("vx-segredo-123")));
  }
}

TEST(QuadroDoServico, PrazoCobreCabecaECorpo) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"), 300ms);
  // No head at all.
  s.atender = [](const PedidoRecebido &, QTcpSocket *) { return false; };
  EXPECT_EQ(falha(qb._send("GET", qb._url(QStringLiteral("/me")))), QbSync::kDemorou);
  // A head at once, then a body of one byte every 100 ms that never ends.
  auto gotejar = std::make_shared<QTimer>();
  // Bytes keep coming every 100 ms, so a limit on silence would be renewed each time and the 999
  // missing bytes would take about 100 s. The 300 ms must run over the whole exchange.
  s.atender = [gotejar](const PedidoRecebido &, QTcpSocket *sock) {
    sock->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{");
    // The client drops the connection at its deadline while the timer still runs; QPointer turns
    // null when the socket is deleted, so a late tick writes to nothing.
    QPointer<QTcpSocket> g(sock);
    QObject::connect(gotejar.get(), &QTimer::timeout, sock, [g] {
      if (g) g->write(" ");
    });
    gotejar->start(100);
    return false;
  };
  EXPECT_EQ(falha(qb._send("GET", qb._url(QStringLiteral("/me")))), QbSync::kDemorou);
  gotejar->stop();
  // A closed port is the network's sentence, not the deadline's.
  quint16 fechada;
  {
    // Port 0 lets the system choose a free port; the listener closes at the end of this block,
    // leaving a number where nobody answers.
    QTcpServer t;
    t.listen(QHostAddress::LocalHost, 0);
    fechada = t.serverPort();
  }
  // Five seconds is far more than a refused connection takes on loopback, so the deadline does not
  // hide the network's sentence.
  QbSync semNinguem(QStringLiteral("http://127.0.0.1:%1/v1").arg(fechada), QStringLiteral("k"), 5s);
  const QString rede = falha(semNinguem._send("GET", semNinguem._url(QStringLiteral("/me"))));
  EXPECT_TRUE(rede.startsWith(QStringLiteral("Sem conexão com"))) << rede.toStdString();
}

TEST(QuadroDoServico, CorpoAcimaDoTetoFalha) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"), 60s);
  // 70 shifted by 20 bits is 73,400,320 bytes, exactly the 70 blocks of 1 MiB written below, so
  // the body is complete and the failure comes from the size limit. The 60 s deadline keeps time
  // out of it, and a blank body under the limit would succeed as {}.
  const qint64 tamanho = qint64(70) << 20;
  s.atender = [tamanho](const PedidoRecebido &, QTcpSocket *sock) {
    sock->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(tamanho) + "\r\n\r\n");
    const QByteArray bloco(1 << 20, ' ');
    for (int i = 0; i < 70; ++i) sock->write(bloco);
    return true;
  };
  EXPECT_EQ(falha(qb._send("GET", qb._url(QStringLiteral("/me")))), QbSync::kPassouDoLimite);
}

TEST(QuadroDoServico, AChaveSoVaiPorHttpsOuParaEsteComputador) {
  // Plain http is refused for a host name and for a private network address alike; a 10.x address
  // is not this computer.
  for (const QString base : {QStringLiteral("http://servico.exemplo.invalid/v1"), QStringLiteral("http://10.0.0.1/v1")}) {
    QbSync qb(base, QStringLiteral("k"));
    const QString m = falha(qb._send("GET", qb._url(QStringLiteral("/me"))));
    EXPECT_TRUE(m.startsWith(QStringLiteral("A chave não foi enviada"))) << m.toStdString();
  }
  // No scheme, a scheme other than http or https, and an empty base get a different sentence: the
  // address itself is invalid, even when it points to loopback.
  for (const QString base : {QStringLiteral("api.exemplo.test/v1"), QStringLiteral("ftp://127.0.0.1/v1"), QString()}) {
    QbSync qb(base, QStringLiteral("k"));
    const QString m = falha(qb._send("GET", qb._url(QStringLiteral("/me"))));
    EXPECT_TRUE(m.startsWith(QStringLiteral("O endereço do servidor não é válido"))) << base.toStdString();
  }
}

TEST(QuadroDoServico, SemChaveNadaSai) {
  ServidorCru s;
  // A key of blanks counts as no key.
  QbSync qb(s.base(), QStringLiteral("  "));
  EXPECT_EQ(falha(qb._send("GET", qb._url(QStringLiteral("/me")))), QbSync::kSemChave);
  // A line break in a header value would start a second header, so such a key is refused before
  // anything is sent. The device id below goes into a header too and gets the same check.
  QbSync duasLinhas(s.base(), QStringLiteral("a\r\nX-Outro: 1"));
  EXPECT_THROW(rodar(duasLinhas.me()), LlmException);
  QbSync boa(s.base(), QStringLiteral("k"));
  EXPECT_THROW(rodar(boa.sessoes(QStringLiteral("ap\r\nX-Outro: 1"))), LlmException);
  // The peer was listening throughout, so an empty list proves that the refusals came before the
  // network.
  EXPECT_TRUE(s.pedidos.isEmpty());
}

TEST(QuadroDoServico, ClienteCompartilhadoFicaAberto) {
  ServidorCru s;
  // QPointer turns null if QbSync deletes the manager, so the check after a success and a failure
  // shows that a manager passed in stays the caller's. The test deletes it at the end.
  QPointer<QNetworkAccessManager> cliente = new QNetworkAccessManager;
  QbSync qb(s.base(), QStringLiteral("k"), 5s, cliente);
  rodar(qb.me());
  s.responder(500, "{}");
  EXPECT_THROW(rodar(qb.me()), LlmException);
  ASSERT_TRUE(cliente);
  s.responder(200, R"({"id":"u1"})");
  EXPECT_EQ(rodar(qb.me()).id, QStringLiteral("u1"));
  delete cliente.data();
}

TEST(QuadroDoServico, IdsVaoComoUmSegmento) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"));
  const QStringList ids = {QStringLiteral("a/b"), QStringLiteral("a?b=1"), QStringLiteral("a#b"), QStringLiteral("../x"),
                           QStringLiteral("a b"), QStringLiteral("ção✓"), QStringLiteral("a%2Fb")};
  // A bare dot segment has no encoding an address keeps: refused unsent.
  for (const QString &ruim : {QStringLiteral(".."), QStringLiteral("."), QString()})
    EXPECT_THROW(rodar(qb.get(ruim)), LlmException);
  // Two requests per id, in this order: index 2i is the conversation and 2i + 1 the session.
  for (const QString &id : ids) {
    rodar(qb.get(id));
    rodar(qb.esquecerSessao(id));
  }
  ASSERT_EQ(s.pedidos.size(), ids.size() * 2);
  for (qsizetype i = 0; i < ids.size(); ++i) {
    const QByteArray conversa = s.pedidos[2 * i].alvo, sessao = s.pedidos[2 * i + 1].alvo;
    ASSERT_TRUE(conversa.startsWith("/v1/qb/conversations/")) << conversa.toStdString();
    // 21 is the length of "/v1/qb/conversations/", so seg is the id as it was sent.
    const QByteArray seg = conversa.mid(21);
    EXPECT_FALSE(seg.contains('/') || seg.contains('?') || seg.contains('#') || seg.contains(' '))
        << conversa.toStdString();
    // Decoding once must give back the id. "a%2Fb" is the telling case: its own percent sign has
    // to be encoded, or it would come back as "a/b".
    EXPECT_EQ(QUrl::fromPercentEncoding(seg), ids[i]);
    EXPECT_EQ(QUrl::fromPercentEncoding(sessao.mid(15)), ids[i]) << sessao.toStdString();
  }
}

TEST(QuadroDoServico, EntradaSemChaveEEsqueciSenha) {
  ServidorCru s;
  s.responder(200, R"({"api_key":"vx-1","user":{"id":"u1","email":"a@b.c"}})");
  // conta, dispositivo and esqueciSenha are static and run before there is a key, so they take the
  // base as an argument and send no Authorization, while the client header still goes.
  const QbSessao sessao = rodar(QbSync::conta(s.base(QStringLiteral("/v1//")), Json{{"email", "a@b.c"}, {"password", "p"}},
                                              QStringLiteral("signin")));
  EXPECT_EQ(sessao.apiKey, QStringLiteral("vx-1"));
  EXPECT_EQ(sessao.userId, QStringLiteral("u1"));
  ASSERT_EQ(s.pedidos.size(), 1);
  EXPECT_EQ(s.pedidos[0].alvo, "/v1/qb/auth/signin");
  EXPECT_FALSE(s.pedidos[0].tem("Authorization"));
  EXPECT_EQ(s.pedidos[0].cabecalho("X-Vexora-Client"), "velorin-qb");
  s.responder(401, R"({"error":{"type":"invalid_credentials","message":"Senha incorreta."}})");
  try {
    rodar(QbSync::dispositivo(s.base(), QStringLiteral("ap")));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 401);
  }
  EXPECT_EQ(s.pedidos.last().corpo, QByteArray(R"({"device_id":"ap"})"));
  s.responder(200, "[]");
  // A 200 that holds no session is a failure, so the caller does not receive an empty key as a
  // sign-in.
  EXPECT_THROW(rodar(QbSync::conta(s.base(), Json::object(), QStringLiteral("signup"))), LlmException);
  // The reset's answer says nothing, whatever it is.
  s.responder(500, "<html>");
  rodar(QbSync::esqueciSenha(s.base(QStringLiteral("/api/v1/")), QStringLiteral("a@b.c")));
  // The address is built from the host's root: "/api/v1/" in the base does not lead to
  // "/api/v1/qb".
  EXPECT_EQ(s.pedidos.last().alvo, "/v1/qb/senha/esqueci");
  EXPECT_EQ(s.pedidos.last().corpo, QByteArray(R"({"email":"a@b.c"})"));
  EXPECT_FALSE(s.pedidos.last().tem("Authorization"));
}

// The probe gives three answers without throwing: 401, 403 and 404 mean the account was refused,
// while other errors, a silent peer and a closed port mean that nothing is known about it now.
TEST(QuadroDoServico, SondagemDaConta) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"), 300ms);
  struct Caso {
    int status;
    QbContaDisponibilidade esperado;
  };
  for (const Caso c : {Caso{200, QbContaDisponibilidade::disponivel}, Caso{401, QbContaDisponibilidade::recusada},
                       Caso{403, QbContaDisponibilidade::recusada}, Caso{404, QbContaDisponibilidade::recusada},
                       Caso{402, QbContaDisponibilidade::indisponivel}, Caso{429, QbContaDisponibilidade::indisponivel},
                       Caso{500, QbContaDisponibilidade::indisponivel}}) {
    s.responder(c.status, "{}");
    EXPECT_EQ(rodar(qb.sondarConta()), c.esperado) << c.status;
  }
  s.responder(200, R"({"revision":"x","usage":[]})");
  // Fields of the wrong type make a 200 count as unavailable, although an empty object counts as
  // available.
  EXPECT_EQ(rodar(qb.sondarConta()), QbContaDisponibilidade::indisponivel);
  s.atender = [](const PedidoRecebido &, QTcpSocket *) { return false; };
  EXPECT_EQ(rodar(qb.sondarConta()), QbContaDisponibilidade::indisponivel);
  QbSync longe(QStringLiteral("http://127.0.0.1:1/v1"), QStringLiteral("k"));
  EXPECT_EQ(rodar(longe.sondarConta()), QbContaDisponibilidade::indisponivel);
}

TEST(QuadroDoServico, DownloadNoProprioClienteComTeto) {
  ServidorCru s;
  QPointer<QNetworkAccessManager> cliente = new QNetworkAccessManager;
  QbSync qb(s.base(), QStringLiteral("k"), 5s, cliente);
  // The length is given because the bytes contain a zero, where a C string would end after four;
  // the equality then shows that the file arrives whole.
  s.responder(200, QByteArray("\x89PNG\0\1", 6), "image/png");
  EXPECT_EQ(rodar(qb.downloadFile(QStringLiteral("f/1"))), QByteArray("\x89PNG\0\1", 6));
  // The slash of the id travels as %2F, so the id stays one segment.
  EXPECT_EQ(s.pedidos.last().alvo, "/v1/qb/library/files/f%2F1");
  s.responder(404, R"({"error":{"message":"não há"}})");
  try {
    rodar(qb.downloadFile(QStringLiteral("x")));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 404);
  }
  // One byte past the limit, the smallest file that must be refused.
  s.responder(200, QByteArray(QbSync::kTetoDoArquivo + 1, 'x'), "application/octet-stream");
  try {
    rodar(qb.downloadFile(QStringLiteral("x")));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QbSync::kPassouDoLimite);
  }
  delete cliente.data();
}

TEST(EnderecosDoServico, SoHttpsOuEsteComputador) {
  // The whole 127.x range, the IPv6 loopback and "localhost" count as this computer, with or
  // without a port.
  for (const QString ok : {QStringLiteral("https://api.outra.test/v1"), QStringLiteral("http://127.0.0.1:8765/v1"),
                           QStringLiteral("http://127.3.4.5/v1"), QStringLiteral("http://[::1]:9/v1"),
                           QStringLiteral("http://localhost:8765/v1")})
    EXPECT_FALSE(EnderecosDoServico::recusa(ok)) << ok.toStdString();
  // The leading blank is refused here, although QbSync trims its own base, and so is an address
  // that carries a user and password.
  for (const QString nao : {QStringLiteral("http://servico.exemplo.invalid/v1"), QStringLiteral("http://10.0.0.2/v1"),
                            QStringLiteral("ftp://127.0.0.1/v1"), QStringLiteral("api.vexora.ia/v1"), QString(),
                            QStringLiteral(" https://x.test/v1"), QStringLiteral("https://u:p@x.test/v1")})
    EXPECT_TRUE(EnderecosDoServico::recusa(nao)) << nao.toStdString();

  // These values hold while no base has been set, so they must be read before the first accepted
  // definir below.
  EXPECT_EQ(EnderecosDoServico::base(), QStringLiteral("https://api.vexora.ia/v1"));
  EXPECT_EQ(EnderecosDoServico::balcao(), QStringLiteral("https://api.vexora.ia"));
  EXPECT_EQ(EnderecosDoServico::caixaDePareamento(), QStringLiteral("https://api.vexora.ia/v1/qb/pareamento"));
  EXPECT_EQ(EnderecosDoServico::ferramentasDaCasa(), QStringLiteral("https://api.vexora.ia/mcp/casa"));
  EXPECT_EQ(EnderecosDoServico::siteDaConta(), QStringLiteral("https://vexora.ia/conta"));
  // definir returns the refusal, so a true result means the address was not taken, and the
  // built-in base stays in force.
  EXPECT_TRUE(EnderecosDoServico::definir(QStringLiteral("http://servico.exemplo.invalid/v1")));
  EXPECT_EQ(EnderecosDoServico::base(), EnderecosDoServico::kBaseInterna);
  // An accepted base loses its last slash, and the other addresses follow it: balcao() is the base
  // without "/v1", and the account page moves to the same local host.
  EXPECT_FALSE(EnderecosDoServico::definir(QStringLiteral("http://127.0.0.1:8765/v1/")));
  EXPECT_EQ(EnderecosDoServico::base(), QStringLiteral("http://127.0.0.1:8765/v1"));
  EXPECT_EQ(EnderecosDoServico::balcao(), QStringLiteral("http://127.0.0.1:8765"));
  EXPECT_EQ(EnderecosDoServico::siteDaConta(), QStringLiteral("http://127.0.0.1:8765/conta"));
  // The base is static state; without this, later tests in the same process would start from the
  // local address.
  EnderecosDoServico::restaurar();
}
