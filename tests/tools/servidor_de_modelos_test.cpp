/*
 * Drives a scriptable HTTP model server over real loopback connections and checks what travels in
 * both directions. A test queues a script, built in place or loaded from a fixture, before it
 * sends the request that consumes it. It then compares the raw answer, its timing, and the
 * requests and counters the server recorded. Requests go out through a raw client that keeps HTTP
 * chunks and arrival times, through Qt's network classes, or through a bare socket. The closing
 * tests need no server: they check the script loader and the fixture files themselves.
 */
#include "tools/cliente_cru.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

using modelos::Json;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

namespace {

// GoogleTest builds a new object for each test, so the script queue, the recorded requests, the
// counters and the time scale never carry over from one test to the next.
class Modelos : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test talks to a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(servidor.iniciar()); }
  // Posts to the chat route and hands back the answer unparsed. The default body asks for a
  // stream. Tests of a client that gives up pass a small desistirEmMs, well under limiteMs, so
  // that giving up ends the call and not the overall limit.
  RespostaCrua chat(const QByteArray &corpo = R"({"model":"m","stream":true})", int limiteMs = 5000,
                    int desistirEmMs = -1) {
    return pedirCru(servidor.porta(), "POST", "/v1/chat/completions", corpo, {}, limiteMs, desistirEmMs);
  }
  ServidorDeModelos servidor;
};

// Turns a literal into a QByteArray so that + concatenates; two plain C strings cannot be added.
// The length stops at the first NUL. Before a raw string, write u8( with the parenthesis, or the
// compiler reads u8 as a literal prefix.
QByteArray u8(const char *s) { return QByteArray(s); }

} // namespace

TEST_F(Modelos, ListensOnLoopbackAndReportsItsUrl) {
  EXPECT_NE(servidor.porta(), 0);
  EXPECT_EQ(servidor.url(), QStringLiteral("http://127.0.0.1:%1").arg(servidor.porta()));
  EXPECT_EQ(servidor.urlV1(), servidor.url() + QStringLiteral("/v1"));
}

// The server writes each fragment as one HTTP chunk, at exactly the offsets
// asked, also inside a UTF-8 sequence and inside the "data:" prefix, and the
// fragments still add up to the unsplit body.
TEST_F(Modelos, SplitsTheBodyAtExactByteOffsets) {
  const QList<Json> eventos = {
      Json{{"choices", {{{"index", 0}, {"delta", {{"content", "ação"}}}}}}},
      Json{{"choices", {{{"index", 0}, {"delta", {}}, {"finish_reason", "stop"}}}}}};
  const QByteArray inteiro = Roteiro::eventos(eventos).corpo();
  // The offsets are searched for, not hard-coded, so they follow the serialised form. This needs
  // the accent written as raw UTF-8; an escaped form would give -1 and stop at the assertion
  // below.
  const qsizetype a = inteiro.indexOf("\xc3\xa7"); // "ç"
  // Starts at 5 to step over the first "data:", which fills bytes 0 to 4.
  const qsizetype segundo = inteiro.indexOf("data:", 5);
  ASSERT_GT(a, 0);
  ASSERT_GT(segundo, 0);

  struct Caso {
    const char *nome;
    QList<int> cortes;
  };
  // With "ç" at a and a+1 and "ã" at a+2 and a+3, a cut at a+1 leaves C3 ending one fragment and
  // A7 opening the next. The cuts 2 and segundo+3 give "da" then "ta:", and "dat" then "a:". The
  // last case isolates C3, A7 and C3 as one-byte fragments and leaves A3 to open the rest.
  const QList<Caso> casos = {
      {"inside a UTF-8 sequence", {int(a) + 1}},
      {"inside data:", {2, int(segundo) + 3}},
      {"every byte around the accent", {int(a), int(a) + 1, int(a) + 2, int(a) + 3}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    servidor.enfileirar(Roteiro::eventos(eventos).cortarEm(c.cortes).comAtraso(1));
    const RespostaCrua r = chat();
    ASSERT_EQ(r.status(), 200);
    // Cuts are absolute offsets in ascending order, and n cuts give n+1 fragments: {2, 60} yields
    // [0,2), [2,60) and [60,end). Comparing HTTP chunks and not socket reads keeps the result
    // independent of how TCP groups the bytes.
    QList<QByteArray> esperado;
    int de = 0;
    for (int corte : c.cortes) {
      esperado.append(inteiro.mid(de, corte - de));
      de = corte;
    }
    esperado.append(inteiro.mid(de));
    EXPECT_EQ(r.chunks, esperado);
    EXPECT_EQ(r.corpo(), inteiro);
  }

  servidor.enfileirar(Roteiro::eventos(eventos).cortarACada(7));
  const RespostaCrua r = chat();
  EXPECT_EQ(r.corpo(), inteiro);
  // Rounds the division up: a body of 15 bytes gives (15+6)/7 = 3 chunks, of 7, 7 and 1 bytes. The
  // loop below leaves out the last chunk, which may be shorter.
  ASSERT_EQ(r.chunks.size(), (inteiro.size() + 6) / 7);
  for (qsizetype i = 0; i + 1 < r.chunks.size(); ++i) EXPECT_EQ(r.chunks[i].size(), 7);
}

TEST_F(Modelos, EventsAreOneFragmentEachAndDoneIsOptional) {
  const Json e = {{"choices", Json::array()}};
  // The lambda runs at once, so the script is queued before the request while the result can stay
  // const.
  const RespostaCrua com = [&] {
    servidor.enfileirar(Roteiro::eventos({e, e}));
    return chat();
  }();
  EXPECT_EQ(com.chunks, (QList<QByteArray>{"data: " + u8(e.dump().c_str()) + "\n\n",
                                           "data: " + u8(e.dump().c_str()) + "\n\n",
                                           "data: [DONE]\n\n"}));
  EXPECT_EQ(com.cabecalho("Content-Type"), "text/event-stream; charset=utf-8");

  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("sem_done")));
  const RespostaCrua sem = chat();
  EXPECT_EQ(sem.status(), 200);
  EXPECT_FALSE(sem.corpo().isEmpty());
  EXPECT_FALSE(sem.corpo().contains("[DONE]"));
  // The zero-length chunk ends a chunked body. It tells a stream that merely lacks the end marker
  // from a connection that was cut.
  EXPECT_TRUE(sem.bruto.endsWith("0\r\n\r\n")) << "the body still ends cleanly";
}

// Waits come from the script, scaled by the server's time scale, so a test
// asks for long silences and waits only a fraction of them.
TEST_F(Modelos, DelaysAndSilencesFollowTheScaledScript) {
  servidor.definirEscalaDeTempo(0.1);
  Roteiro r = Roteiro::eventos({Json{{"n", "primeiro"}}, Json{{"n", "segundo"}}}, false);
  // The pause must fall exactly where the second event begins; further in, part of that event
  // would arrive before the silence.
  const int inicioSegundo = int(r.corpo().indexOf("data:", 5));
  r.pausarEm(inicioSegundo, 600);
  r.atrasoCabecalhoMs = 400;
  servidor.enfileirar(r);
  const RespostaCrua resp = chat();
  ASSERT_EQ(resp.status(), 200);
  // At scale 0.1 the 400 ms head delay becomes 40 and the 600 ms pause becomes 60. The lower
  // bounds, 35 and 50, leave a little room for timer precision; the upper bounds are the unscaled
  // waits, so an ignored scale fails the test.
  EXPECT_GE(resp.msAteCabeca, 35) << "head waited about 40 ms";
  EXPECT_LT(resp.msAteCabeca, 400) << "the scale shortened the stall";
  const qint64 gap = resp.chegadaDe("segundo") - resp.chegadaDe("primeiro");
  EXPECT_GE(gap, 50) << "silence of about 60 ms between the events";
  EXPECT_LT(gap, 600);
}

TEST_F(Modelos, TrailingSilenceKeepsTheBodyOpenBeforeItEnds) {
  servidor.definirEscalaDeTempo(0.1);
  Roteiro r = Roteiro::eventos({Json{{"n", 1}}}, false);
  // A pause at the very end of the body has no bytes after it, so it becomes a second, empty
  // fragment that carries only the wait.
  r.pausarEm(int(r.corpo().size()), 500);
  ASSERT_EQ(r.pedacos.size(), 2);
  EXPECT_TRUE(r.pedacos.last().bytes.isEmpty());
  servidor.enfileirar(r);
  const RespostaCrua resp = chat();
  // An empty fragment must not be written as a chunk, because a chunk of length zero would end the
  // body before the silence.
  EXPECT_EQ(resp.chunks.size(), 1) << "a silence writes no chunk";
  // The last read brings the end of the body, so its distance from the event shows the scaled 50
  // ms silence.
  EXPECT_GE(resp.leituras.last().first - resp.chegadaDe("data:"), 40);
}

TEST_F(Modelos, HeadThatNeverComesLeavesTheClientToGiveUp) {
  Roteiro r = Roteiro::eventos({Json{{"n", 1}}});
  // A negative delay means the head is never sent, so only the client can end this exchange.
  r.atrasoCabecalhoMs = -1;
  servidor.enfileirar(r);
  QEventLoop laco;
  // Connected before the request because the server may notice the client leaving while chat() is
  // still running.
  QObject::connect(&servidor, &ServidorDeModelos::clienteDesistiu, &laco, &QEventLoop::quit);
  const RespostaCrua resp = chat(R"({"stream":true})", 5000, 50);
  EXPECT_TRUE(resp.cabeca.isEmpty());
  // A quit() that arrives before exec() has no effect, so the counter is checked first; waiting
  // regardless could sit out the full two seconds. The timer bounds the wait if the signal never
  // comes.
  if (servidor.desistencias() == 0) {
    QTimer::singleShot(2000, &laco, &QEventLoop::quit);
    laco.exec();
  }
  EXPECT_EQ(servidor.desistencias(), 1);
  EXPECT_EQ(servidor.respostasCompletas(), 0);
}

// Everything the client sent is kept as sent: method, target, headers in
// order with their spelling, and the body byte for byte.
TEST_F(Modelos, RecordsEachRequestExactly) {
  // The base path is given with slashes at both ends, and the route below must still resolve to
  // "chat".
  servidor.adicionarCaminhoBase(QStringLiteral("/api/openai/"));
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  const QByteArray corpo = u8(R"({"model":"m","stream":true,"messages":[{"role":"user","content":"ação 🙂"}]})");

  QNetworkAccessManager rede;
  QNetworkRequest req(QUrl(servidor.url() + QStringLiteral("/api/openai/chat/completions?x=1")));
  req.setRawHeader("Content-Type", "application/json");
  req.setRawHeader("Authorization", "Bearer sk-teste");
  req.setRawHeader("X-Vexora-Client", "velorin-qb");
  QNetworkReply *resp = rede.post(req, corpo);
  QEventLoop laco;
  QObject::connect(resp, &QNetworkReply::finished, &laco, &QEventLoop::quit);
  QTimer::singleShot(5000, &laco, &QEventLoop::quit);
  laco.exec();
  // The loop also ends on the 5 s timer, so this tells a finished reply from a timeout before
  // anything is read from it.
  ASSERT_TRUE(resp->isFinished());
  EXPECT_EQ(resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_TRUE(resp->readAll().endsWith("data: [DONE]\n\n"));
  resp->deleteLater();

  ASSERT_EQ(servidor.pedidos().size(), 1);
  const auto &p = servidor.pedidos().first();
  EXPECT_EQ(p.metodo, "POST");
  // alvo keeps the query string, while caminho stops before the "?".
  EXPECT_EQ(p.alvo, "/api/openai/chat/completions?x=1");
  EXPECT_EQ(p.caminho, "/api/openai/chat/completions");
  EXPECT_EQ(p.rota, QStringLiteral("chat"));
  EXPECT_EQ(p.corpo, corpo);
  EXPECT_EQ(p.json()["messages"][0]["content"], "ação 🙂");
  // Lookup by name ignores case, while the list checked below keeps the names as the client
  // spelled them.
  EXPECT_EQ(p.cabecalho("authorization"), "Bearer sk-teste");
  EXPECT_EQ(p.cabecalho("x-vexora-client"), "velorin-qb");
  EXPECT_FALSE(p.temCabecalho("X-Vexora-Device"));
  QList<QByteArray> nomes;
  for (const auto &[n, v] : p.cabecalhos) nomes.append(n);
  EXPECT_LT(nomes.indexOf("Content-Type"), nomes.indexOf("Authorization"));
  EXPECT_LT(nomes.indexOf("Authorization"), nomes.indexOf("X-Vexora-Client"));
}

TEST_F(Modelos, ReadsChunkedRequestBodiesAndServesTheRoot) {
  servidor.adicionarCaminhoBase(QStringLiteral("/"));
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("sem_done")));
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), servidor.porta());
  ASSERT_TRUE(s.waitForConnected(2000));
  // The chunk sizes 5, 9 and 1 add up to the 15 bytes of {"stream":true}, with the key itself
  // split across two chunks. The ";ext=1" is a chunk extension, which must be dropped and not
  // taken as part of the size or body.
  s.write("POST /chat/completions HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
          "5\r\n{\"str\r\n9;ext=1\r\neam\":true\r\n1\r\n}\r\n0\r\n\r\n");
  QEventLoop laco;
  QObject::connect(&servidor, &ServidorDeModelos::respostaCompleta, &laco, &QEventLoop::quit);
  QTimer::singleShot(5000, &laco, &QEventLoop::quit);
  laco.exec();
  ASSERT_EQ(servidor.pedidos().size(), 1);
  EXPECT_EQ(servidor.ultimo().rota, QStringLiteral("chat"));
  EXPECT_EQ(servidor.ultimo().corpo, R"({"stream":true})");
}

TEST_F(Modelos, HangingBodyCountsTheClientGivingUp) {
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("pendurado")));
  QEventLoop laco;
  QObject::connect(&servidor, &ServidorDeModelos::clienteDesistiu, &laco, &QEventLoop::quit);
  // The head and the first text arrive, then nothing more; the client leaves after 100 ms.
  const RespostaCrua r = chat(R"({"stream":true})", 5000, 100);
  EXPECT_EQ(r.status(), 200);
  EXPECT_TRUE(r.bruto.contains("Começo e mais nada"));
  EXPECT_FALSE(r.bruto.endsWith("0\r\n\r\n"));
  if (servidor.desistencias() == 0) {
    QTimer::singleShot(2000, &laco, &QEventLoop::quit);
    laco.exec();
  }
  EXPECT_EQ(servidor.desistencias(), 1);
}

TEST_F(Modelos, KeepsTheConnectionForTheNextRequest) {
  for (int i = 0; i < 2; ++i) servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  // One manager serves both requests because Qt keeps idle connections per manager; creating it
  // inside the loop would open a second connection. The first reply is finished and read before
  // the second request starts.
  QNetworkAccessManager rede;
  for (int i = 0; i < 2; ++i) {
    QNetworkRequest req(QUrl(servidor.urlV1() + QStringLiteral("/chat/completions")));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *resp = rede.post(req, QByteArray(R"({"stream":true})"));
    QEventLoop laco;
    QObject::connect(resp, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(5000, &laco, &QEventLoop::quit);
    laco.exec();
    EXPECT_EQ(resp->error(), QNetworkReply::NoError);
    EXPECT_TRUE(resp->readAll().contains("Olá"));
    delete resp;
  }
  ASSERT_EQ(servidor.pedidos().size(), 2);
  EXPECT_EQ(servidor.respostasCompletas(), 2);
  EXPECT_EQ(servidor.conexoes(), 1);
  EXPECT_EQ(servidor.pedidos()[1].conexao, servidor.pedidos()[0].conexao);
}

TEST_F(Modelos, NonStreamedRequestGetsTheWholeAnswer) {
  // The fixture is scripted as stream pieces; with "stream":false the server has to join them into
  // one message.
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("ferramentas_em_pedacos")));
  const RespostaCrua r = chat(R"({"model":"m","stream":false})");
  ASSERT_EQ(r.status(), 200);
  EXPECT_EQ(r.cabecalho("Content-Type"), "application/json");
  const Json j = Json::parse(r.corpo().toStdString());
  EXPECT_EQ(j["object"], "chat.completion");
  const Json &m = j["choices"][0]["message"];
  EXPECT_EQ(m["content"], nullptr);
  ASSERT_EQ(m["tool_calls"].size(), 2);
  // arguments is a string that holds JSON text, so it is compared character by character,
  // including the space after the colon.
  EXPECT_EQ(m["tool_calls"][0]["function"]["arguments"], R"({"caminho": "src/main.cpp"})");
  EXPECT_EQ(m["tool_calls"][1]["id"], "call_busca3Ns9PqL0");
  EXPECT_EQ(j["choices"][0]["finish_reason"], "tool_calls");

  // An error scripted inside a stream has no stream to travel in here, so it becomes the HTTP
  // status and the body.
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("erro_no_stream")));
  const RespostaCrua falha = chat(R"({"stream":false})");
  EXPECT_EQ(falha.status(), 500);
  EXPECT_EQ(Json::parse(falha.corpo().toStdString())["error"]["type"], "server_error");
}

// Only the top-level key asks for a stream, however the body spells it.
TEST_F(Modelos, StreamIsReadFromTheTopLevelKeyOnly) {
  // The false cases put the key in a message, inside escaped quotes, in metadata and in text that
  // is not JSON. In the "a \\" case the two backslashes are one escaped backslash, so the next
  // quote closes the string; taking it as an escaped quote would hide the real key after it.
  const std::pair<const char *, bool> casos[] = {
      {R"({"messages":[{"role":"user","content":"x","stream":true}],"stream":false})", false},
      {R"({"messages":[{"content":"\"stream\":true"}]})", false},
      {R"({"metadata":{"stream":true}})", false},
      {"{ \"model\" : \"m\" ,\n \"stream\" :\ttrue }", true},
      {R"({"messages":[{"content":"a \\"}],"stream":true})", true},
      {R"(not json "stream":true)", false},
  };
  for (const auto &[corpo, stream] : casos) {
    servidor.enfileirar(Roteiro::eventos({Json{{"choices", {{{"index", 0}, {"delta", {{"content", "ok"}}}}}}}}));
    const RespostaCrua r = chat(corpo);
    EXPECT_EQ(r.cabecalho("Content-Type").startsWith("text/event-stream"), stream) << corpo;
  }
}

TEST_F(Modelos, ProbeRoutesAnswerLikeTheLocalServers) {
  // One model list feeds both listings: the id appears as models[].name under /api/tags and as
  // data[].id under /v1/models.
  servidor.definirModelos(Json::array({{{"id", "llama3:8b"}, {"object", "model"}}}));
  const RespostaCrua tags = pedirCru(servidor.porta(), "GET", "/api/tags");
  EXPECT_EQ(Json::parse(tags.corpo().toStdString())["models"][0]["name"], "llama3:8b");
  const RespostaCrua lista = pedirCru(servidor.porta(), "GET", "/v1/models");
  const Json l = Json::parse(lista.corpo().toStdString());
  EXPECT_EQ(l["object"], "list");
  EXPECT_EQ(l["data"][0]["id"], "llama3:8b");
  EXPECT_EQ(pedirCru(servidor.porta(), "GET", "/health").status(), 200);
  EXPECT_EQ(pedirCru(servidor.porta(), "POST", "/qb/telemetry/coding", "{}").status(), 200);
  const RespostaCrua nada = pedirCru(servidor.porta(), "GET", "/v2/nada");
  EXPECT_EQ(nada.status(), 404);
  EXPECT_EQ(Json::parse(nada.corpo().toStdString())["error"]["code"], "unknown_url");
  // A queued script replaces a route's standing answer once.
  servidor.enfileirar(QStringLiteral("ollama_tags"), Roteiro::json(200, Json::array()));
  EXPECT_EQ(pedirCru(servidor.porta(), "GET", "/api/tags").corpo(), "[]");
  EXPECT_NE(pedirCru(servidor.porta(), "GET", "/api/tags").corpo(), "[]");
}

// Error answers carry the vendor's status, headers and body as scripted,
// JSON or not, and whatever the request asked for.
TEST_F(Modelos, ErrorFixturesKeepStatusHeadersAndBody) {
  // A null tipo means the body must not parse as JSON; a null cabecalho means no header is
  // checked.
  struct Caso {
    const char *fixture;
    int status;
    const char *tipo;
    const char *cabecalho;
    const char *valor;
  };
  const QList<Caso> casos = {
      {"erro_401", 401, "invalid_request_error", nullptr, nullptr},
      {"erro_402", 402, "insufficient_quota", nullptr, nullptr},
      {"erro_429", 429, "requests", "retry-after", "7"},
      {"erro_500", 500, "server_error", nullptr, nullptr},
      {"erro_nao_json", 502, nullptr, "content-type", "text/html"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.fixture);
    for (const char *stream : {"true", "false"}) {
      servidor.enfileirar(ServidorDeModelos::fixture(QString::fromUtf8(c.fixture)));
      const RespostaCrua r = chat(u8(R"({"stream":)") + stream + "}");
      EXPECT_EQ(r.status(), c.status);
      // The false argument turns parse exceptions off, so the HTML body yields a discarded value
      // that can be tested below.
      const Json j = Json::parse(r.corpo().toStdString(), nullptr, false);
      if (c.tipo) {
        EXPECT_EQ(j["error"]["type"], c.tipo);
        EXPECT_TRUE(j["error"]["message"].is_string());
      } else {
        EXPECT_TRUE(j.is_discarded());
      }
      if (c.cabecalho) {
        EXPECT_EQ(r.cabecalho(c.cabecalho), c.valor);
      }
    }
  }
}

TEST(RoteiroDeFixture, RejectsMalformedDocuments) {
  // Each document is valid JSON with one fault: a list at the top, an object for eventos, a text
  // status, an unknown transferencia, and a number as a header value.
  for (const char *doc : {R"([])", R"({"eventos": {}})", R"({"status": "200"})",
                          R"({"transferencia": "pombo"})", R"({"headers": {"a": 1}})"}) {
    SCOPED_TRACE(doc);
    // The JSON library's own exceptions do not derive from std::runtime_error, so deJson has to
    // report these faults itself; a leaked library error fails the test.
    EXPECT_THROW(Roteiro::deJson(Json::parse(doc)), std::runtime_error);
  }
}

// Every shipped fixture loads, and every "data:" payload of an event stream is
// a JSON object or the end marker (unless the fixture is marked as off the
// vendor's shape), so a fault in a fixture shows here and not as a puzzling
// client failure.
TEST(RoteiroDeFixture, ShippedFixturesLoadAndCarryJsonEvents) {
  const QDir pasta(ServidorDeModelos::pastaDeFixtures());
  const QStringList nomes = pasta.entryList({QStringLiteral("*.json")}, QDir::Files);
  // A missing folder gives an empty list, and the loop would then pass without checking anything.
  ASSERT_GE(nomes.size(), 20);
  for (const QString &n : nomes) {
    SCOPED_TRACE(n.toStdString());
    Roteiro r;
    ASSERT_NO_THROW(r = Roteiro::deArquivo(pasta.filePath(n)));
    // Reads the file a second time because the fora_do_formato mark is taken from the document
    // itself, not from the loaded script.
    QFile f(pasta.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    if (!r.sse || Json::parse(f.readAll().toStdString()).value("fora_do_formato", false)) continue;
    // Payloads are taken from the joined body, so a fixture may cut its fragments anywhere, even
    // inside an event.
    for (const QByteArray &p : modelos::payloadsSse(r.corpo())) {
      if (p == "[DONE]") continue;
      const Json j = Json::parse(p.toStdString(), nullptr, false);
      EXPECT_TRUE(j.is_object()) << p.toStdString();
    }
  }
}

TEST(RoteiroDeFixture, CutFixtureSplitsInsideCharactersAndPrefixes) {
  const Roteiro r = ServidorDeModelos::fixture(QStringLiteral("utf8_cortado"));
  int dentroDeCaractere = 0, dentroDeData = 0;
  for (const auto &p : r.pedacos) {
    // front() needs at least one byte, so this fixture must hold no empty fragment such as a
    // trailing silence.
    const uchar primeiro = uchar(p.bytes.front());
    // Continuation bytes have the form 10xxxxxx: A7 & C0 gives 80 and counts, while the lead byte
    // C3 gives C0 and does not.
    if ((primeiro & 0xC0) == 0x80) ++dentroDeCaractere; // starts with a continuation byte
    // "ta:" is what remains after a cut behind "da", and ": [DONE]" after a cut just before the
    // colon of the end marker.
    if (p.bytes.startsWith("ta:") || p.bytes.startsWith(": [DONE]")) ++dentroDeData;
    // The first fragment, recognised by its bytes, may go out at once; the others must wait at
    // least 5 ms.
    EXPECT_GE(p.esperaMs, r.pedacos.first().bytes == p.bytes ? 0 : 5);
  }
  EXPECT_GE(dentroDeCaractere, 4);
  EXPECT_EQ(dentroDeData, 2);
  EXPECT_EQ(modelos::payloadsSse(r.corpo()).size(), 6) << "five events and the end marker";
}
