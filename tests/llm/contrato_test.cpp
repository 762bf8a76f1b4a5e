#include "llm/avaliacao_resposta.h"
#include "llm/llm_transport.h"
#include "llm/transporte_protegido.h"
#include "llm/anthropic_transport.h"
#include "llm/gemini_transport.h"
#include "llm/openai_compat.h"

#include <gtest/gtest.h>

TEST(Contrato, FabricasDeixamOsOutrosCamposNoPadrao) {
  const LlmEvent vazio = LlmEvent::de(QStringLiteral("x"));
  auto semOutros = [&](LlmEvent e, auto limpar) {
    limpar(e);
    e.type = vazio.type;
    EXPECT_EQ(e.text, vazio.text);
    EXPECT_TRUE(e.reasoning.isEmpty() && e.sources.empty() && e.pedidos.empty() && e.blocos.empty());
    EXPECT_FALSE(e.resposta || e.usage || e.duracaoMs || e.error || e.imagem || e.video);
    EXPECT_FALSE(e.cortada || e.sensivel);
    EXPECT_EQ(e.retirar, 0);
    EXPECT_EQ(e.linhas, 0);
    EXPECT_TRUE(e.ferramenta.isEmpty() && e.ferramentasRemotas.isEmpty() && e.arquivos.empty());
  };
  auto d = LlmEvent::delta(QStringLiteral("oi"));
  EXPECT_EQ(d.type, "delta");
  EXPECT_EQ(d.text, "oi");
  semOutros(d, [](LlmEvent &e) { e.text.clear(); });
  auto done = LlmEvent::done(Json{{"prompt_tokens", 3}}, true);
  EXPECT_EQ(done.type, "done");
  EXPECT_TRUE(done.cortada);
  semOutros(done, [](LlmEvent &e) { e.usage.reset(), e.cortada = false; });
  auto m = LlmEvent::metadadosRemotos(0, {QStringLiteral("busca")});
  EXPECT_FALSE(m.duracaoMs);
  semOutros(m, [](LlmEvent &e) { e.ferramentasRemotas.clear(); });
  auto er = LlmEvent::erro(QStringLiteral("falhou"));
  EXPECT_EQ(er.type, "error");
  semOutros(er, [](LlmEvent &e) { e.error.reset(); });
}

TEST(Contrato, SemImagensAcrescentaANotaMesmoSemImagens) {
  RespostaFerramenta r{QStringLiteral("c1"), QStringLiteral("ver"), true, QStringLiteral("ok"), QStringLiteral("Ver"),
                       {}, {}, {}, {{QStringLiteral("AAA"), QStringLiteral("image/png")}}};
  auto s = r.semImagens();
  EXPECT_TRUE(s.imagens.empty());
  EXPECT_EQ(s.texto, "ok\n[a imagem não foi enviada: este modelo não enxerga imagens]");
  EXPECT_EQ(s.rotulo, "Ver");
  EXPECT_EQ(s.id, "c1");
  r.imagens.clear();
  EXPECT_EQ(r.semImagens().texto, s.texto);
}

TEST(Contrato, TransportePorPerfil) {
  auto fio = [](const std::shared_ptr<LlmTransport> &t) { return nucleoDe(t.get()); };
  PerfilDoTransporte p = PerfilDoTransporte::deJson(Json{{"id", "x"}, {"kind", "openai"}, {"base_url", "http://a"}});
  EXPECT_TRUE(dynamic_cast<OpenAiCompat *>(fio(transportFor(p))));
  // A provider reached with the person's own key is behind the redaction; a
  // built-in one is not.
  EXPECT_TRUE(std::dynamic_pointer_cast<TransporteProtegido>(transportFor(p)));
  p.builtin = true;
  EXPECT_TRUE(std::dynamic_pointer_cast<OpenAiCompat>(transportFor(p)));
  p.builtin = false;
  // The official runtime wins whatever the kind.
  struct Runtime : LlmTransport {
    FluxoLlm zade(QString, std::vector<OutMessage>, QString, ZadeOptions, PerfilDoTransporte, std::optional<QString>,
                  std::optional<double>, std::vector<FerramentaSpec>) override {
      return FluxoLlm({}, {});
    }
    QCoro::Task<QStringList> models(QString, PerfilDoTransporte &) override { co_return {}; }
  };
  auto runtime = std::make_shared<Runtime>();
  fabricasDeTransporte().runtimeOficial = [runtime] { return runtime; };
  p = PerfilDoTransporte::deJson(Json{{"id", "x"}, {"kind", "anthropic"}, {"access", "contaOficial"}});
  EXPECT_EQ(fio(transportFor(p)), runtime.get());
  fabricasDeTransporte().runtimeOficial = nullptr;
  EXPECT_THROW(transportFor(p), LlmException);
  p.access = QStringLiteral("api");
  EXPECT_TRUE(dynamic_cast<AnthropicTransport *>(fio(transportFor(p))));
  p.kind = QStringLiteral("gemini");
  EXPECT_TRUE(dynamic_cast<GeminiTransport *>(fio(transportFor(p))));
}

TEST(Contrato, VersaoEBuild) {
  definirVersaoDoApp(QStringLiteral("1.2.3"), QStringLiteral("20115"));
  EXPECT_EQ(versaoDoApp(), "1.2.3");
  EXPECT_EQ(buildDoApp(), 115);
  definirVersaoDoApp(QString(), QStringLiteral("abc"));
  EXPECT_EQ(versaoDoApp(), "1.2.3");
  EXPECT_EQ(buildDoApp(), 0);
}

struct CasoDeErro {
  int status;
  const char *corpo;
  QString esperado;
};

TEST(ErrosLegiveis, FrasePorStatusECorpo) {
  const QString mil(1000, u'x');
  QString milComEspacos;
  for (int i = 0; i < 200; ++i) milComEspacos += QStringLiteral("abcd ");
  const std::string milS = mil.toStdString(), milE = milComEspacos.toStdString();
  const std::vector<CasoDeErro> casos = {
      {401, R"({"error":{"message":"invalida","type":"auth"}})", QStringLiteral("Chave rejeitada (HTTP 401): invalida")},
      {403, "", QStringLiteral("Chave rejeitada (HTTP 403)")},
      {402, R"({"detail":"saldo"})", QStringLiteral("Sem saldo disponível no Vexora (HTTP 402): saldo")},
      {404, "nada", QStringLiteral("Endpoint ou modelo não encontrado (HTTP 404): nada")},
      {500, "", QStringLiteral("Provedor com erro (HTTP 500)")},
      {503, "  \n ", QStringLiteral("Provedor com erro (HTTP 503)")},
      {429, "Voce fez pedidos demais, espere um minuto.", QStringLiteral("Voce fez pedidos demais, espere um minuto.")},
      {400, R"({"message":"campo"})", QStringLiteral("Falha HTTP 400: campo")},
      {400, R"({"error":{"type":"bad_request"}})", QStringLiteral("Falha HTTP 400: bad_request")},
      {400, R"({"error":{"code":7}})", QStringLiteral("Falha HTTP 400: {\"code\":7}")},
      {418, R"({"error":"curto"})", QStringLiteral("Falha HTTP 418: curto")},
      {400, milS.c_str(), QStringLiteral("Falha HTTP 400: ") + mil.left(400) + QStringLiteral("...")},
      {400, milE.c_str(), milComEspacos.left(400) + QStringLiteral("...")},
      {200, R"({"error":{"message":"quebrou"}})", QStringLiteral("Falha HTTP 200: quebrou")},
  };
  for (const auto &c : casos)
    EXPECT_EQ(LlmTransport::humanError(c.status, QString::fromUtf8(c.corpo)), c.esperado) << c.status << " " << c.corpo;
}

TEST(ErrosLegiveis, ExcecaoHttpGuardaTipoEDetalhes) {
  auto e = LlmException::http(429, QStringLiteral(R"({"error":{"message":"x","type":" limite_plano "}})"));
  EXPECT_EQ(e.status, 429);
  EXPECT_EQ(e.tipo, "limite_plano");
  ASSERT_TRUE(e.detalhes);
  EXPECT_EQ((*e.detalhes)["message"], "x");
  EXPECT_EQ(e.mensagem, "Limite de uso atingido (HTTP 429): x");
  auto semJson = LlmException::http(500, QStringLiteral("<html>oops</html>"));
  EXPECT_FALSE(semJson.detalhes);
  EXPECT_FALSE(semJson.tipo);
  auto tipoVazio = LlmException::http(400, QStringLiteral(R"({"error":{"type":"  "}})"));
  EXPECT_FALSE(tipoVazio.tipo);
}

TEST(Avaliacao, EventoComChavesFixasEValoresValidados) {
  DadosDaAvaliacao d;
  d.rating = QStringLiteral("down");
  d.reason = QStringLiteral("  LOOPED ");
  d.previousRating = QStringLiteral("up");
  d.previousReason = QStringLiteral("incorrect");
  d.tools = 25000;
  d.duracaoMs = -5;
  d.fallbacks = 2000;
  d.tokens = 10;
  d.status = QStringLiteral("running");
  d.mode = QStringLiteral("qb");
  d.version = QStringLiteral("1.0.0");
  d.build = 7;
  d.provider = QStringLiteral("vexora");
  d.model = QStringLiteral("m");
  const Json e = eventoDeAvaliacaoResposta(d);
  EXPECT_EQ(e.dump(), R"({"consent":true,"platform":"windows","version":"1.0.0","build":7,"provider":"vexora",)"
                      R"("model":"m","mode":"qb","status":"completed","tools":10000,"tests":0,"failures":0,)"
                      R"("fallbacks":1000,"duration_ms":0,"turns":0,"tokens":10,"rating":"down","reason":"looped",)"
                      R"("previous_rating":"up"})");
  d.rating = QStringLiteral("up");
  d.previousRating = QStringLiteral("neutral");
  d.mode = QStringLiteral("vibe");
  const Json up = eventoDeAvaliacaoResposta(d);
  EXPECT_FALSE(up.contains("reason"));
  EXPECT_FALSE(up.contains("previous_rating"));
  EXPECT_FALSE(up.contains("previous_reason"));
  EXPECT_EQ(up["mode"], "zade");
  d.rating = QStringLiteral("down");
  d.reason = QStringLiteral("chato");
  d.previousRating = QStringLiteral("down");
  d.previousReason = QStringLiteral("Unclear");
  const Json down = eventoDeAvaliacaoResposta(d);
  EXPECT_FALSE(down.contains("reason"));
  EXPECT_EQ(down["previous_reason"], "unclear");
  d.rating = QStringLiteral("UP");
  try {
    eventoDeAvaliacaoResposta(d);
    FAIL();
  } catch (const ErroDeArgumento &erro) {
    EXPECT_EQ(erro.nome, "rating");
    EXPECT_EQ(erro.mensagem, "use up ou down");
  }
}
