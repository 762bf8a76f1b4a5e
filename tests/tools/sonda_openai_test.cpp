// The vendor's official client (npm "openai"), run as a real node process
// against the stand-in: if a fixture is not shaped as the vendor emits it, the
// client's own stream assembly rejects it.
#include "tests/tools/sonda.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using modelos::Json;
using modelos::ServidorDeModelos;

namespace {

// Rows of fixture, client mode and check drive one node run against the local server, which must
// already be listening and loaded when node starts. The mode picks the route: "modelos" and
// "responses" have their own, and the others go to chat. Answers and recorded requests are then
// matched to rows by position, which holds only while each row causes exactly one request. For
// chat rows the request body is checked too, not just what the client understood.
struct Caso {
  const char *fixture;
  const char *modo;
  std::function<void(const Json &)> conferir;
};

} // namespace

TEST(SondaOpenAi, VendorClientReadsEveryFixtureAsTheVendorsOwn) {
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) GTEST_SKIP() << "node missing";
  ASSERT_TRUE(QFileInfo::exists(aoLadoDoTeste(VEXORA_MODELOS_NPM) + QStringLiteral("/node_modules/openai/package.json")))
      << "run scripts/setup to install the openai package";

  const auto ok = [](const Json &r) { EXPECT_EQ(r.value("ok", false), true) << r.dump(); };
  // A null codigo means the error code is not checked; the 500 and 502 rows use that.
  const auto falha = [](int status, const char *codigo) {
    // Status and code are captured by value because this check outlives the call that built it.
    // The code is a bare pointer, so callers must pass a literal.
    return [=](const Json &r) {
      EXPECT_EQ(r.value("ok", true), false) << r.dump();
      EXPECT_EQ(r["status"], status) << r.dump();
      if (codigo) {
        EXPECT_EQ(r["codigo"], codigo) << r.dump();
      }
    };
  };
  // These checks hold ok and falha by reference, so the table must not outlive this function. One
  // fixture may appear in several rows: "texto_simples" is read both as a stream and whole.
  const QList<Caso> casos = {
      {"texto_simples", "stream",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["conteudo"], "Olá! Como posso ajudar você hoje? 🙂");
         EXPECT_EQ(r["finish_reason"], "stop");
         EXPECT_EQ(r["usage"]["total_tokens"], 30);
       }},
      {"texto_simples", "inteira",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["conteudo"], "Olá! Como posso ajudar você hoje? 🙂");
         EXPECT_EQ(r["usage"]["total_tokens"], 30);
       }},
      {"ferramentas_em_pedacos", "stream",
       [&](const Json &r) {
         ok(r);
         ASSERT_EQ(r["tool_calls"].size(), 2u);
         EXPECT_EQ(r["tool_calls"][0]["name"], "ler_arquivo");
         // Arguments are compared as raw text, down to the space after the colon, because this
         // client passes them on as a string without parsing.
         EXPECT_EQ(r["tool_calls"][0]["arguments"], R"({"caminho": "src/main.cpp"})");
         EXPECT_EQ(r["tool_calls"][1]["arguments"], R"({"padrao": "ação", "limite": 5})");
         EXPECT_EQ(r["finish_reason"], "tool_calls");
       }},
      {"ferramentas_intercaladas", "stream",
       [&](const Json &r) {
         ok(r);
         ASSERT_EQ(r["tool_calls"].size(), 3u);
         EXPECT_EQ(r["tool_calls"][0]["arguments"], R"({"caminho": "README.md"})");
         // The JSON here breaks off inside a string. The client must pass the fragment on as it
         // came, so it can be compared only as text.
         EXPECT_EQ(r["tool_calls"][1]["arguments"], R"({"comando": "ls -la)");
         EXPECT_EQ(r["tool_calls"][2]["name"], "listar_pasta");
       }},
      {"ferramenta_escrevendo", "stream",
       [&](const Json &r) {
         ok(r);
         ASSERT_EQ(r["tool_calls"].size(), 2u);
         // Parsed this time, because the checks below concern the decoded values and not the
         // spelling of the JSON.
         const Json a = Json::parse(r["tool_calls"][0]["arguments"].get<std::string>());
         EXPECT_EQ(a["caminho"], "C:\\projeto\\src\\notas.txt");
         const std::string conteudo = a["conteudo"].get<std::string>();
         // Counts real line breaks after decoding. In the raw argument text they are escape
         // sequences, so counting there would find none.
         EXPECT_EQ(std::count(conteudo.begin(), conteudo.end(), '\n'), 45);
         EXPECT_EQ(r["tool_calls"][1]["name"], "editar_arquivo");
       }},
      {"raciocinio_content", "stream",
       [&](const Json &r) {
         ok(r);
         // This row and the next expect reasoning in the same output field, separate from the
         // answer text.
         EXPECT_EQ(r["raciocinio"], "O usuário quer a soma de 2 e 3.");
         EXPECT_EQ(r["conteudo"], "2 + 3 = 5.");
       }},
      {"raciocinio_reasoning", "stream",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["raciocinio"], "Pensando no pedido…");
         EXPECT_EQ(r["conteudo"], "Pronto.");
       }},
      {"uso_cedo", "stream",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["usage"]["prompt_tokens"], 100);
         EXPECT_EQ(r["conteudo"], "Uso no começo.");
       }},
      {"cortado_length", "stream",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["finish_reason"], "length");
       }},
      {"duas_escolhas", "stream",
       [&](const Json &r) {
         ok(r);
         // An exact match, so text from another choice appended to this one would fail.
         EXPECT_EQ(r["conteudo"], "Primeira");
         EXPECT_EQ(r["finish_reason"], "stop");
       }},
      {"extensoes_servico", "stream",
       [&](const Json &r) {
         ok(r);
         // Array comparison respects order, so the extensions must be listed in the order given
         // here.
         EXPECT_EQ(r["extensoes"], Json::parse(R"(["vexora_qb","vexora_imagem","vexora_arquivos",
                                                  "vexora_video","vexora_web"])"));
         EXPECT_EQ(r["conteudo"], "Aqui está a imagem. E os arquivos. O vídeo começou. Fontes abaixo.");
       }},
      {"extensoes_invalidas", "stream",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["conteudo"], "abcd");
       }},
      {"sem_done", "stream",
       [&](const Json &r) {
         ok(r);
         // The text must be delivered and the call must count as a success.
         EXPECT_EQ(r["conteudo"], "Resposta sem o fim.");
       }},
      {"utf8_cortado", "stream",
       [&](const Json &r) {
         ok(r);
         // The text mixes characters of two, three and four UTF-8 bytes (ç, 日, 🙂), so a decoder
         // that handled each network piece alone would damage some of them.
         EXPECT_EQ(r["conteudo"], "ç日本語 🙂✓");
       }},
      {"fim_de_linha_crlf", "stream",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["conteudo"], "Linha com CR LF.");
       }},
      {"erro_no_stream", "stream",
       [&](const Json &r) {
         EXPECT_EQ(r.value("ok", true), false);
         // Identified by the client's error class and message; no HTTP status is expected for this
         // row.
         EXPECT_EQ(r["classe"], "APIError");
         EXPECT_NE(r.value("mensagem", "").find("server had an error"), std::string::npos) << r.dump();
       }},
      {"erro_401", "stream", falha(401, "invalid_api_key")},
      {"erro_402", "stream", falha(402, "insufficient_quota")},
      {"erro_404_modelo", "stream", falha(404, "model_not_found")},
      {"erro_429", "stream",
       [&](const Json &r) {
         falha(429, "rate_limit_exceeded")(r);
         EXPECT_EQ(r["retry_after"], "7");
       }},
      {"erro_500", "stream", falha(500, nullptr)},
      {"erro_nao_json", "stream", falha(502, nullptr)},
      {"resposta_inteira", "inteira",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["conteudo"], "Resposta inteira.");
         EXPECT_EQ(r["tool_calls"].size(), 1u);
       }},
      {"responses_texto", "responses",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["texto"], "Olá! Como posso ajudar? 🙂");
         // The Responses text must appear under both names, equal in each.
         EXPECT_EQ(r["conteudo"], "Olá! Como posso ajudar? 🙂");
         EXPECT_EQ(r["status"], "completed");
         EXPECT_EQ(r["usage"]["total_tokens"], 37);
       }},
      {"modelos_servico", "modelos",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["ids"], Json::parse(R"(["vexora-zade","vexora-rapido","vexora-visao"])"));
       }},
      {"lmstudio_modelos", "modelos",
       [&](const Json &r) {
         ok(r);
         EXPECT_EQ(r["ids"].size(), 2u);
       }},
  };

  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirEscalaDeTempo(0.2);
  QStringList modos;
  for (const auto &c : casos) {
    const std::string modo = c.modo;
    // Both "stream" and "inteira" end up on chat; what tells them apart is the request body,
    // checked in the last loop.
    const QString rota = modo == "modelos"     ? QStringLiteral("modelos")
                         : modo == "responses" ? QStringLiteral("responses")
                                               : QStringLiteral("chat");
    servidor.enfileirar(rota, ServidorDeModelos::fixture(QString::fromUtf8(c.fixture)));
    modos << QString::fromUtf8(c.modo);
  }
  const QList<Json> respostas = rodarSonda(QStringLiteral("sonda.mjs"), servidor.urlV1(), modos);
  ASSERT_EQ(respostas.size(), casos.size());
  // Retries would shift every later request against its row, so the count has to match before
  // anything is indexed.
  ASSERT_EQ(servidor.pedidos().size(), casos.size()) << "one request each, no retry";
  for (qsizetype i = 0; i < casos.size(); ++i) {
    const auto &c = casos[i];
    // The mode is part of the trace because a fixture name alone does not identify a row.
    SCOPED_TRACE(std::string(c.fixture) + " " + c.modo);
    c.conferir(respostas[i]);
    const auto &pedido = servidor.pedidos()[i];
    if (pedido.rota == u"chat") {
      // The body must carry "stream" explicitly, true for "stream" rows and false for "inteira"
      // rows; a missing key equals neither.
      EXPECT_EQ(pedido.json()["stream"], std::string(c.modo) == "stream");
    }
  }
}
