// The Anthropic and Gemini fixtures, read by each vendor's official client
// (npm "@anthropic-ai/sdk" and "@google/genai") against the stand-in: a
// fixture not shaped as the vendor streams it makes the client throw.
#include "tests/tools/sonda.h"

#include <QFileInfo>
#include <functional>

using modelos::Json;
using modelos::ServidorDeModelos;

namespace {

// Each row pairs a canned answer with the mode given to the node script and the check for the JSON
// that script prints. conferirComCliente() queues the rows' fixtures on a local server, hands
// their modes to one node process, then matches printed answers and recorded requests to rows by
// index. Row order is therefore the contract: one row means one request and one printed line. The
// two tests at the end only supply tables, each with its own script, package and route.
struct Caso {
  const char *fixture;
  const char *modo;
  std::function<void(const Json &)> conferir;
};

// The default is the opposite of what is expected, so an answer that lacks "ok" fails here.
// falha() does the same with true.
void ok(const Json &r) { EXPECT_EQ(r.value("ok", false), true) << r.dump(); }

// Builds a check instead of running one, so it can stand directly in a table row. The status is
// captured by value because the parameter is gone by the time the check runs.
std::function<void(const Json &)> falha(int status) {
  return [=](const Json &r) {
    EXPECT_EQ(r.value("ok", true), false) << r.dump();
    EXPECT_EQ(r["status"], status) << r.dump();
  };
}

// GTEST_SKIP and the fatal assertions return from this function alone, so it has to stay void and
// the tests must do nothing after calling it.
void conferirComCliente(const QString &script, const char *pacote, const QString &rota,
                        const QList<Caso> &casos) {
  // A machine without node skips, while node without the npm package fails: the first is an
  // optional tool, the second an incomplete setup.
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) GTEST_SKIP() << "node missing";
  ASSERT_TRUE(QFileInfo::exists(aoLadoDoTeste(VEXORA_MODELOS_NPM) + QStringLiteral("/node_modules/") + QString::fromLatin1(pacote) +
                                QStringLiteral("/package.json")))
      << "run scripts/setup to install " << pacote;
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  QStringList modos;
  for (const auto &c : casos) {
    // Compared through std::string because == on two const char pointers would compare addresses,
    // not text.
    const bool lista = std::string(c.modo) == "modelos";
    // All answers are queued before node starts, in the order of the modes, since the single
    // process works through the whole table in one run.
    servidor.enfileirar(lista ? QStringLiteral("modelos") : rota, ServidorDeModelos::fixture(QString::fromUtf8(c.fixture)));
    modos << QString::fromUtf8(c.modo);
  }
  const QList<Json> respostas = rodarSonda(script, servidor.url(), modos);
  // Fatal, because the loop below indexes both lists by row and a short one would be read past its
  // end.
  ASSERT_EQ(respostas.size(), casos.size());
  // A client that retried the 429 or 500 rows would add requests, and from there on request i
  // would no longer belong to row i.
  ASSERT_EQ(servidor.pedidos().size(), casos.size()) << "one request each, no retry";
  for (qsizetype i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(std::string(casos[i].fixture));
    EXPECT_EQ(servidor.pedidos()[i].rota, std::string(casos[i].modo) == "modelos" ? QStringLiteral("modelos") : rota);
    casos[i].conferir(respostas[i]);
  }
}

} // namespace

TEST(SondaAnthropic, VendorClientReadsEveryFixtureAsTheVendorsOwn) {
  conferirComCliente(
      QStringLiteral("sonda_anthropic.mjs"), "@anthropic-ai/sdk", QStringLiteral("anthropic"),
      {
          {"anthropic_texto", "stream",
           [](const Json &r) {
             ok(r);
             // Both sides are parsed JSON, so key order does not matter, but the text must arrive
             // joined into a single block.
             EXPECT_EQ(r["blocos"], Json::parse(R"([{"type":"text","text":"Olá! Como posso ajudar? 🙂"}])"));
             EXPECT_EQ(r["stop_reason"], "end_turn");
             EXPECT_EQ(r["usage"]["output_tokens"], 12);
           }},
          {"anthropic_teto", "stream",
           [](const Json &r) {
             ok(r);
             // The counters the transport must report for this stream.
             EXPECT_EQ(r["stop_reason"], "max_tokens");
             // The cache figures stay apart from the input count: 1200 and 800 are not folded into
             // 2095.
             EXPECT_EQ(r["usage"]["input_tokens"], 2095);
             EXPECT_EQ(r["usage"]["cache_creation_input_tokens"], 1200);
             EXPECT_EQ(r["usage"]["cache_read_input_tokens"], 800);
             EXPECT_EQ(r["usage"]["output_tokens"], 64);
           }},
          {"anthropic_ferramentas", "stream",
           [](const Json &r) {
             ok(r);
             // Fatal because blocks 0 to 3 are indexed next. It leaves this lambda only, so the
             // later rows are still checked.
             ASSERT_EQ(r["blocos"].size(), 4u);
             EXPECT_EQ(r["blocos"][0]["thinking"], "Preciso ler o arquivo e buscar o termo.");
             EXPECT_EQ(r["blocos"][0]["signature"], "EqQBCgIYAhIM1gbcDa9GJwZA2b3hGgxTb21lU2lnbmF0dXJl");
             // The client hands tool input over already parsed, so it is compared as a value and
             // not as text.
             EXPECT_EQ(r["blocos"][2]["input"], Json::parse(R"({"caminho":"src/main.cpp"})"));
             EXPECT_EQ(r["blocos"][3]["input"], Json::parse(R"({"padrao":"ação","limite":5})"));
             EXPECT_EQ(r["stop_reason"], "tool_use");
           }},
          {"anthropic_pensamento_oculto", "stream",
           [](const Json &r) {
             ok(r);
             EXPECT_EQ(r["blocos"][0]["type"], "redacted_thinking");
             // A tool call without arguments must come out as an empty object, not as null or an
             // empty string.
             EXPECT_EQ(r["blocos"][1]["input"], Json::object());
           }},
          {"anthropic_erro_no_stream", "stream",
           [](const Json &r) {
             EXPECT_EQ(r.value("ok", true), false) << r.dump();
             // No status is checked for this row, only the failure and the service's wording
             // inside the client's message.
             EXPECT_NE(r.value("mensagem", "").find("Overloaded"), std::string::npos) << r.dump();
           }},
          {"anthropic_erro_401", "stream",
           [](const Json &r) {
             falha(401)(r);
             EXPECT_EQ(r["tipo"], "authentication_error");
           }},
          {"anthropic_erro_429", "stream",
           [](const Json &r) {
             falha(429)(r);
             // The delay is compared as the text "7", not as a number.
             EXPECT_EQ(r["retry_after"], "7");
           }},
          {"anthropic_erro_500", "stream", falha(500)},
          {"anthropic_modelos", "modelos",
           [](const Json &r) {
             ok(r);
             EXPECT_EQ(r["ids"].size(), 3u);
           }},
      });
}

TEST(SondaGemini, VendorClientReadsEveryFixtureAsTheVendorsOwn) {
  conferirComCliente(
      QStringLiteral("sonda_gemini.mjs"), "@google/genai", QStringLiteral("gemini"),
      {
          {"gemini_texto", "stream",
           [](const Json &r) {
             ok(r);
             EXPECT_EQ(r["texto"], "Olá! Como posso ajudar? 🙂");
             EXPECT_EQ(r["finish_reason"], "STOP");
             EXPECT_EQ(r["usage"]["totalTokenCount"], 17);
           }},
          {"gemini_ferramentas", "stream",
           [](const Json &r) {
             ok(r);
             // Thinking and answer text must come out in separate fields; a thought mixed into the
             // text would break the next check as well.
             EXPECT_EQ(r["pensamento"], "Preciso ler dois arquivos.");
             EXPECT_EQ(r["texto"], "Vou conferir.");
             ASSERT_EQ(r["chamadas"].size(), 3u);
             // The third call is the one with non-ASCII text in its arguments, so it also shows
             // that UTF-8 survives the trip.
             EXPECT_EQ(r["chamadas"][2]["args"]["padrao"], "ação");
           }},
          {"gemini_teto", "stream",
           [](const Json &r) {
             ok(r);
             EXPECT_EQ(r["finish_reason"], "MAX_TOKENS");
             EXPECT_EQ(r["texto"], "Era uma vez um trem que atravessava o país");
           }},
          {"gemini_erro_no_stream", "stream",
           [](const Json &r) { EXPECT_EQ(r.value("ok", true), false) << r.dump(); }},
          {"gemini_erro_401", "stream", falha(401)},
          {"gemini_erro_chave", "stream", falha(400)},
          {"gemini_erro_429", "stream", falha(429)},
          {"gemini_erro_500", "stream", falha(500)},
          {"gemini_modelos", "modelos",
           [](const Json &r) {
             ok(r);
             EXPECT_EQ(r["ids"].size(), 3u);
           }},
      });
}
