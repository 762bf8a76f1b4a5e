// A scripted tool loop through each vendor's wire format against the
// stand-in: three calls run, the fourth request meets the ceiling, and each
// result goes back to the model in that vendor's own shape.
#include "llm/anthropic_transport.h"
#include "llm/ciclo_de_ferramentas.h"
#include "llm/gemini_transport.h"
#include "llm/openai_compat.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

namespace {

Json args(int n) { return Json{{"n", n}}; }

struct Formato {
  const char *nome;
  QString rota;
  QString sufixo;
  std::function<std::shared_ptr<LlmTransport>()> criar;
  std::function<Roteiro(int n)> chamada; // one call of ler_arquivo with {"n": n}, id "c<n>"
  std::function<Roteiro(const char *)> texto;
};

Roteiro openaiChamada(int n) {
  return Roteiro::eventos(
      {Json{{"choices",
             {{{"index", 0},
               {"delta",
                {{"role", "assistant"},
                 {"tool_calls",
                  {{{"index", 0},
                    {"id", "c" + std::to_string(n)},
                    {"type", "function"},
                    {"function", {{"name", "ler_arquivo"}, {"arguments", args(n).dump()}}}}}}}},
               {"finish_reason", nullptr}}}}},
       Json{{"choices", {{{"index", 0}, {"delta", Json::object()}, {"finish_reason", "tool_calls"}}}}}});
}

Roteiro openaiTexto(const char *t) {
  return Roteiro::eventos({Json{{"choices", {{{"index", 0}, {"delta", {{"content", t}}}, {"finish_reason", "stop"}}}}}});
}

QList<Json> anthropicEnvelope(QList<Json> blocos, const char *parada) {
  QList<Json> ev{Json{{"type", "message_start"},
                      {"message", {{"id", "msg"}, {"type", "message"}, {"role", "assistant"}, {"content", Json::array()}}}}};
  ev += blocos;
  ev << Json{{"type", "message_delta"}, {"delta", {{"stop_reason", parada}}}, {"usage", {{"output_tokens", 3}}}}
     << Json{{"type", "message_stop"}};
  return ev;
}

Roteiro anthropicChamada(int n) {
  QList<Json> b;
  if (n == 1) {
    b << Json{{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "thinking"}, {"thinking", ""}}}}
      << Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "thinking_delta"}, {"thinking", "ler"}}}}
      << Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "signature_delta"}, {"signature", "SIG"}}}};
  }
  b << Json{{"type", "content_block_start"},
            {"index", 1},
            {"content_block", {{"type", "tool_use"}, {"id", "c" + std::to_string(n)}, {"name", "ler_arquivo"}, {"input", Json::object()}}}}
    << Json{{"type", "content_block_delta"}, {"index", 1}, {"delta", {{"type", "input_json_delta"}, {"partial_json", args(n).dump()}}}};
  return Roteiro::eventos(anthropicEnvelope(b, "tool_use"), false, true);
}

Roteiro anthropicTexto(const char *t) {
  return Roteiro::eventos(
      anthropicEnvelope({Json{{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}},
                         Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", t}}}}},
                        "end_turn"),
      false, true);
}

Roteiro geminiParte(const Json &parte) {
  return Roteiro::eventos({Json{{"candidates", {{{"content", {{"role", "model"}, {"parts", {parte}}}}, {"finishReason", "STOP"}}}},
                                {"usageMetadata", {{"promptTokenCount", 5}}}}},
                          false);
}

std::vector<Formato> formatos() {
  return {
      {"openai", QStringLiteral("chat"), QStringLiteral("/v1"),
       [] { return std::make_shared<OpenAiCompat>(QStringLiteral("velorin-qb"), QStringLiteral("1")); }, openaiChamada,
       openaiTexto},
      {"anthropic", QStringLiteral("anthropic"), QStringLiteral("/v1"),
       [] { return std::make_shared<AnthropicTransport>(QStringLiteral("1")); }, anthropicChamada, anthropicTexto},
      {"gemini", QStringLiteral("gemini"), QStringLiteral("/v1beta"),
       [] { return std::make_shared<GeminiTransport>(QStringLiteral("1")); },
       [](int n) { return geminiParte({{"functionCall", {{"name", "ler_arquivo"}, {"args", args(n)}}}}); },
       [](const char *t) { return geminiParte({{"text", t}}); }},
  };
}

class CicloPorFormato : public ::testing::TestWithParam<Formato> {};

} // namespace

TEST_P(CicloPorFormato, TresChamadasTetoEResultadosNaFormaDoFornecedor) {
  const Formato &f = GetParam();
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  for (int n = 1; n <= 4; ++n) servidor.enfileirar(f.rota, f.chamada(n));
  servidor.enfileirar(f.rota, f.texto("Resumo final."));

  CicloDeFerramentas c;
  c.apiKey = QStringLiteral("chave-teste");
  c.transport = f.criar();
  c.profile.baseUrl = servidor.url() + f.sufixo;
  c.modelo = QStringLiteral("modelo-x");
  c.voltas = 3;
  c.semProgresso = 6;
  c.duracao = 60s;
  c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("faça"))};
  c.ferramentas = {{QStringLiteral("ler_arquivo"), QStringLiteral("Lê um arquivo"), Json{{"type", "object"}}}};
  int executadas = 0;
  c.executarFerramenta = [&executadas](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
    ++executadas;
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = p.argumentos["n"] != 2; // the second one fails
    r.texto = QStringLiteral("resultado ") + QString::number(p.argumentos["n"].get<int>());
    co_return r;
  };
  auto fluxo = zadeComFerramentas(c);
  const auto eventos = rodar(fluxo.todos());
  EXPECT_EQ(executadas, 3);
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().type, "done");
  EXPECT_EQ((*eventos.back().usage)["vexora_rodadas"], 5);
  ASSERT_EQ(servidor.pedidos().size(), 5);

  const Json segundo = servidor.pedidos()[1].json();
  const Json ultimo = servidor.pedidos()[4].json();
  const QString rota = f.rota;
  // The fourth call met the ceiling: the last request is the recovery pass.
  EXPECT_NE(ultimo.dump().find("atingiu o teto seguro"), std::string::npos);
  if (rota == u"chat") {
    EXPECT_EQ(segundo["messages"],
              Json::parse(R"([{"role":"user","content":"faça"},
                {"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"ler_arquivo","arguments":"{\"n\":1}"}}]},
                {"role":"tool","tool_call_id":"c1","content":"resultado 1"}])"));
    EXPECT_EQ(servidor.pedidos()[2].json()["messages"][4], Json::parse(R"({"role":"tool","tool_call_id":"c2","content":"resultado 2"})"));
    EXPECT_FALSE(ultimo.contains("tools"));
  } else if (rota == u"anthropic") {
    EXPECT_EQ(segundo["messages"],
              Json::parse(R"([{"role":"user","content":[{"type":"text","text":"faça"}]},
                {"role":"assistant","content":[{"type":"thinking","thinking":"ler","signature":"SIG"},
                                               {"type":"tool_use","id":"c1","name":"ler_arquivo","input":{"n":1}}]},
                {"role":"user","content":[{"type":"tool_result","tool_use_id":"c1","content":"resultado 1"}]}])"));
    EXPECT_EQ(servidor.pedidos()[2].json()["messages"][4],
              Json::parse(R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"c2","content":"resultado 2","is_error":true}]})"));
    EXPECT_EQ(segundo["tools"], Json::parse(R"([{"name":"ler_arquivo","description":"Lê um arquivo","input_schema":{"type":"object"}}])"));
    EXPECT_EQ(servidor.pedidos()[1].cabecalho("x-api-key"), "chave-teste");
    EXPECT_EQ(servidor.pedidos()[1].cabecalho("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(ultimo.contains("tools"));
  } else {
    EXPECT_EQ(segundo["contents"],
              Json::parse(R"([{"role":"user","parts":[{"text":"faça"}]},
                {"role":"model","parts":[{"functionCall":{"name":"ler_arquivo","args":{"n":1}}}]},
                {"role":"user","parts":[{"functionResponse":{"name":"ler_arquivo","response":{"ok":true,"resultado":"resultado 1"}}}]}])"));
    EXPECT_EQ(servidor.pedidos()[2].json()["contents"][4],
              Json::parse(R"({"role":"user","parts":[{"functionResponse":{"name":"ler_arquivo","response":{"ok":false,"resultado":"resultado 2"}}}]})"));
    EXPECT_EQ(segundo["tools"],
              Json::parse(R"([{"functionDeclarations":[{"name":"ler_arquivo","description":"Lê um arquivo","parameters":{"type":"object"}}]}])"));
    // The key travels in its header, never in the address.
    EXPECT_EQ(servidor.pedidos()[1].alvo, "/v1beta/models/modelo-x:streamGenerateContent?alt=sse");
    EXPECT_EQ(servidor.pedidos()[1].cabecalho("x-goog-api-key"), "chave-teste");
    EXPECT_FALSE(ultimo.contains("tools"));
  }
}

INSTANTIATE_TEST_SUITE_P(Formatos, CicloPorFormato, ::testing::ValuesIn(formatos()),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(CorpoAnthropic, RaciocinioSistemaDocumentosEImagens) {
  OutMessage u(QStringLiteral("user"), QStringLiteral("Veja"), {{QStringLiteral("iVBOR"), QStringLiteral("image/png")}});
  u.documentos = {{QStringLiteral("JVBER"), QStringLiteral("application/pdf"), QStringLiteral("a.pdf")}};
  ZadeOptions o;
  o.thinking = QStringLiteral("max");
  const Json c = AnthropicTransport::corpoDoZade({u}, QStringLiteral("claude-sonnet-4-5"), o, QStringLiteral(" "), 0.3, {});
  EXPECT_EQ(c.dump(),
            R"({"model":"claude-sonnet-4-5","max_tokens":40960,"stream":true,"thinking":{"type":"enabled","budget_tokens":32768},)"
            R"("messages":[{"role":"user","content":[{"type":"document","source":{"type":"base64","media_type":"application/pdf","data":"JVBER"},"title":"a.pdf"},)"
            R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"iVBOR"}},{"type":"text","text":"Veja"}]}]})");
  AnthropicTransport t(QStringLiteral("2"));
  auto nomes = [](const Cabecalhos &h) {
    QList<QByteArray> n;
    for (const auto &p : h) n << p.first;
    return n;
  };
  const QUrl https(QStringLiteral("https://api.exemplo.com/v1/messages"));
  EXPECT_EQ(nomes(t._headers(QStringLiteral("sk-ant-oat01-x"), https, true)),
            (QList<QByteArray>{"Content-Type", "Authorization", "anthropic-beta", "anthropic-version", "Accept", "User-Agent"}));
  EXPECT_EQ(nomes(t._headers(QStringLiteral("sk-ant-api03-x"), https)),
            (QList<QByteArray>{"Content-Type", "x-api-key", "anthropic-version", "User-Agent"}));
  // No key in the clear to another computer.
  EXPECT_FALSE(nomes(t._headers(QStringLiteral("sk-ant-api03-x"), QUrl(QStringLiteral("http://10.1.2.3/v1")))).contains("x-api-key"));
  EXPECT_FALSE(AnthropicTransport::aceitaDocumento(QStringLiteral("Claude-3-Haiku-20240307")));
  EXPECT_TRUE(AnthropicTransport::aceitaDocumento(QStringLiteral("claude-3-5-sonnet-20241022")));
}

TEST(CorpoGemini, ConfiguracaoSoQuandoPedidaEImagensDeResultados) {
  ZadeOptions o;
  EXPECT_FALSE(GeminiTransport::corpoDoZade({}, QStringLiteral("gemini-2.5-pro"), o, std::nullopt, std::nullopt, {})
                   .contains("generationConfig"));
  o.thinking = QStringLiteral("off");
  const Json c = GeminiTransport::corpoDoZade({}, QStringLiteral("gemini-2.5-pro"), o, QStringLiteral("S"), std::nullopt, {});
  EXPECT_EQ(c["generationConfig"].dump(), R"({"thinkingConfig":{"thinkingBudget":128,"includeThoughts":false}})");
  EXPECT_EQ(c["system_instruction"].dump(), R"({"parts":[{"text":"S"}]})");
  PerfilDoTransporte p;
  p.baseUrl = QStringLiteral("https://g.exemplo.com/v1beta///");
  EXPECT_EQ(GeminiTransport::urlDoZade(p, QStringLiteral("models/gemini-x")), GeminiTransport::urlDoZade(p, QStringLiteral("gemini-x")));
  OutMessage ferramenta(QStringLiteral("tool"), QString());
  RespostaFerramenta r;
  r.nome = QStringLiteral("ver");
  r.ok = true;
  r.texto = QStringLiteral("t");
  r.imagens = {{QStringLiteral("B"), QStringLiteral("image/png")}};
  ferramenta.respostas = {r};
  const Json cont = GeminiTransport::_conteudos({OutMessage(QStringLiteral("user"), QStringLiteral("u")), ferramenta});
  EXPECT_EQ(cont[1].dump(),
            R"({"role":"user","parts":[{"functionResponse":{"name":"ver","response":{"ok":true,"resultado":"t"}}},)"
            R"({"inline_data":{"mime_type":"image/png","data":"B"}}]})");
}
