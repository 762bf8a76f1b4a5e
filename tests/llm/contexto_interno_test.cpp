#include "llm/contexto_interno.h"
#include "llm/raciocinio.h"
#include "llm/tetos_ferramenta.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ContextoInterno, BlocoComTipoNormalizado) {
  const QString b = blocoDeContextoInterno(QStringLiteral("  \x1B[31mcorpo\x1B[0m \r\n"), QStringLiteral("Ação Grande"));
  EXPECT_EQ(b, QStringLiteral("<vexora_contexto_interno tipo=\"a__o_grande\">\n"
                              "Contexto operacional privado do Vexora. Use para continuar a tarefa, mas nunca copie, "
                              "cite, resuma ou mostre este bloco na resposta.\ncorpo\n</vexora_contexto_interno>"));
  EXPECT_TRUE(mensagemDeContextoInterno(QStringLiteral("\n  ") + b));
  EXPECT_TRUE(mensagemDeContextoInterno(QStringLiteral("  [Retomada durável interna] x")));
  EXPECT_FALSE(mensagemDeContextoInterno(QStringLiteral("olá <vexora_contexto_interno")));
}

TEST(ContextoInterno, SaidaInternaResumida) {
  EXPECT_EQ(resumirSaidaInterna(QStringLiteral(" a \n\n b\t c "), 3), QStringLiteral("a b…"));
  EXPECT_EQ(resumirSaidaInterna(QStringLiteral(" a  b ")), "a b");
}

TEST(ContextoInterno, TextoPublico) {
  const QString bloco = blocoDeContextoInterno(QStringLiteral("x"), QStringLiteral("k"));
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("antes ") + bloco + QStringLiteral(" depois")), "antes  depois");
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("antes <VEXORA_contexto_interno tipo=\"a\"> segredo")), "antes ");
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("  \n[NOTA INTERNA DE RECUPERAÇÃO: x]")), "  \n");
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("  [Conversation   HISTORY truncated] ")), "");
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("olá <vexora_con")), "olá ");
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("a<")), "a");
  EXPECT_EQ(textoPublicoDoModelo(QStringLiteral("\x1B[1mnegrito\x1B[0m\r\n")), "negrito\n");
}

TEST(ContextoInterno, TextoProgressivoNuncaEncolhe) {
  TextoPublicoProgressivo p(QStringLiteral("Já "));
  EXPECT_EQ(p.texto(), "Já ");
  EXPECT_EQ(p.atualizar(QStringLiteral("Já vou <vexora_")), "Já vou ");
  EXPECT_EQ(p.atualizar(QStringLiteral("Já vou <vexora_contexto_interno tipo=\"a\">seg")), "Já vou ");
  EXPECT_EQ(p.atualizar(QStringLiteral("Já vou <vexora_contexto_interno tipo=\"a\">seg</vexora_contexto_interno>fazer")),
            "Já vou fazer");
  // A withdrawal of text does not shrink what was shown.
  EXPECT_EQ(p.atualizar(QStringLiteral("Já")), "Já vou fazer");
  // Nor does a lead of a private note that completes.
  TextoPublicoProgressivo q;
  EXPECT_EQ(q.atualizar(QStringLiteral("[nota")), "[nota");
  EXPECT_EQ(q.atualizar(QStringLiteral("[nota interna de recuperação] x")), "[nota");
}

// A long answer streamed piece by piece shows, at every step, what the
// whole-text filter shows, also when a control, a private block or a
// partial opening tag arrives after thousands of plain characters.
TEST(ContextoInterno, TextoProgressivoLongoSegueOFiltroInteiro) {
  const QString prosa = QStringLiteral("Parágrafo com acentos e `código`, sem nada a esconder.\n");
  const struct {
    const char *nome;
    QString depois;
  } casos[] = {
      {"só prosa", prosa},
      {"controle de terminal", QStringLiteral("antes \x1B[1mnegrito\x1B[0m\r\ndepois ")},
      {"bloco privado", QStringLiteral("vou <vexora_contexto_interno tipo=\"a\">segredo</vexora_contexto_interno>fazer ")},
      {"bloco em maiúsculas", QStringLiteral("x <VEXORA_CONTEXTO_INTERNO tipo=\"a\">oculto")},
      {"abertura pela metade", QStringLiteral("fim <vexora_cont")},
  };
  for (const auto &c : casos) {
    // And so it does when the caller vouches for the part it passed before.
    TextoPublicoProgressivo p, comPrefixo;
    QString bruto;
    for (int i = 0; i < 120; ++i) {
      const qsizetype antes = bruto.size();
      bruto += prosa;
      if (i >= 100) bruto += c.depois;
      EXPECT_EQ(p.atualizar(bruto), textoPublicoDoModelo(bruto)) << c.nome << " no pedaço " << i;
      EXPECT_EQ(comPrefixo.atualizar(bruto, antes), textoPublicoDoModelo(bruto)) << c.nome << " no pedaço " << i;
    }
  }
}

TEST(Tetos, ConjuntosESobreposicoes) {
  EXPECT_EQ(tetosPara(QStringLiteral("http://127.0.0.1:8080/v1"), std::nullopt, ModoDeUso::code, std::nullopt),
            (TetosFerramenta{8, 0, 4, 480s}));
  EXPECT_EQ(tetosPara(QStringLiteral("https://api.x.com"), std::nullopt, ModoDeUso::code, std::nullopt),
            (TetosFerramenta{200, 0, 8, 2700s}));
  EXPECT_EQ(tetosPara(QStringLiteral("https://api.x.com"), std::nullopt, ModoDeUso::zade, std::nullopt),
            (TetosFerramenta{60, 0, 6, 900s}));
  EXPECT_EQ(tetosPara(QStringLiteral("https://api.x.com"), 0ms, ModoDeUso::zade, 0), (TetosFerramenta{60, 0, 6, 900s}));
  EXPECT_EQ(tetosPara(QStringLiteral("runtime://claude"), 120000ms, ModoDeUso::zade, 5), (TetosFerramenta{5, 0, 6, 120s}));
  EXPECT_EQ(TetosFerramenta({8, 0, 4, 480s}).toString(),
            "TetosFerramenta(voltas: 8, recuperacoes: 0, semProgresso: 4, duracao: 0:08:00.000000)");
}

TEST(Tetos, EnderecoLocal) {
  for (const char *sim : {"http://192.168.0.10:1", "http://172.20.1.1", "http://[fd00::1]:80/v1", "http://fdhost",
                          "http://fcx.lan", "HTTP://LOCALHOST:1", "http://0.0.0.0", "http://[::1]/", "http://10.0.0.1",
                          "http://host.docker.internal:11434"})
    EXPECT_TRUE(enderecoLocal(QString::fromLatin1(sim))) << sim;
  for (const char *nao : {"", "http://172.15.0.1", "http://172.32.0.1", "https://api.openai.com", "192.168.0.1"})
    EXPECT_FALSE(enderecoLocal(QString::fromLatin1(nao))) << nao;
}

TEST(Raciocinio, OpenAi) {
  const QStringList niveis{QStringLiteral("low"), QStringLiteral("xhigh")};
  const QString url = QStringLiteral("https://api.x.com");
  EXPECT_TRUE(raciocinioOpenAi(niveis, url, false, QStringLiteral("auto")).empty());
  EXPECT_TRUE(raciocinioOpenAi(niveis, url, true, QString()).empty());
  EXPECT_EQ(raciocinioOpenAi(niveis, url, false, QStringLiteral("xhigh")).dump(), R"({"reasoning_effort":"xhigh"})");
  EXPECT_EQ(raciocinioOpenAi({}, url, false, QStringLiteral("xhigh")).dump(), R"({"reasoning_effort":"high"})");
  EXPECT_EQ(raciocinioOpenAi({}, url, false, QStringLiteral("off")).dump(), R"({"reasoning_effort":"minimal"})");
  EXPECT_EQ(raciocinioOpenAi({}, url, true, QStringLiteral("off")).dump(),
            R"({"reasoning_effort":"off","enable_thinking":false})");
  EXPECT_EQ(raciocinioOpenAi({}, QStringLiteral("https://OpenRouter.ai/api"), false, QStringLiteral("minimal")).dump(),
            R"({"reasoning":{"effort":"low"}})");
}

TEST(Raciocinio, FamiliasClaudeEAnthropic) {
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-3-5-sonnet-20241022")), FamiliaClaude::orcamento);
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-sonnet-4-20250514")), FamiliaClaude::orcamento);
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-sonnet-4-5")), FamiliaClaude::orcamento);
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-opus-4-6")), FamiliaClaude::adaptativo46);
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-opus-4-7")), FamiliaClaude::adaptativo);
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-opus-5.5")), FamiliaClaude::adaptativo);
  EXPECT_TRUE(_pensamentoSempreLigado(QStringLiteral("claude-opus-5.5")));
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-3-opus")), FamiliaClaude::adaptativo);
  EXPECT_EQ(familiaClaude(QStringLiteral("claude-haiku-4-7")), FamiliaClaude::orcamento);

  auto x46 = raciocinioAnthropic(QStringLiteral("claude-opus-4-6"), QStringLiteral("xhigh"));
  EXPECT_EQ(x46.corpo.dump(), R"({"thinking":{"type":"adaptive"},"output_config":{"effort":"high"}})");
  EXPECT_EQ(x46.maxTokens, 32768);
  auto x = raciocinioAnthropic(QStringLiteral("claude-opus-4-7"), QStringLiteral("xhigh"));
  EXPECT_EQ(x.corpo.dump(), R"({"thinking":{"type":"adaptive","display":"summarized"},"output_config":{"effort":"xhigh"}})");
  EXPECT_EQ(x.maxTokens, 64000);
  auto off = raciocinioAnthropic(QStringLiteral("claude-opus-4-7"), QStringLiteral("off"));
  EXPECT_EQ(off.corpo.dump(), R"({"output_config":{"effort":"low"}})");
  EXPECT_FALSE(off.aceitaTemperatura);
  EXPECT_TRUE(raciocinioAnthropic(QStringLiteral("claude-sonnet-5"), QStringLiteral("off")).corpo.contains("thinking"));
  EXPECT_TRUE(raciocinioAnthropic(QStringLiteral("claude-opus-4-6"), QStringLiteral("off")).aceitaTemperatura);
  auto max = raciocinioAnthropic(QStringLiteral("claude-sonnet-4-5"), QStringLiteral("max"));
  EXPECT_EQ(max.corpo.dump(), R"({"thinking":{"type":"enabled","budget_tokens":32768}})");
  EXPECT_EQ(max.maxTokens, 40960);
  auto a = raciocinioAnthropic(QStringLiteral("claude-opus-4-7"), QStringLiteral("auto"));
  EXPECT_FALSE(a.aceitaTemperatura);
  EXPECT_EQ(a.maxTokens, 16384);
}

TEST(Raciocinio, GeminiECli) {
  EXPECT_EQ(raciocinioGemini(QStringLiteral("gemini-2.5-pro"), QStringLiteral("off"))->dump(),
            R"({"thinkingBudget":128,"includeThoughts":false})");
  EXPECT_EQ(raciocinioGemini(QStringLiteral("gemini-2.5-flash"), QStringLiteral("off"))->dump(),
            R"({"thinkingBudget":0,"includeThoughts":false})");
  EXPECT_EQ(raciocinioGemini(QStringLiteral("gemini-2.5-flash"), QStringLiteral("max"))->dump(),
            R"({"thinkingBudget":-1,"includeThoughts":true})");
  EXPECT_EQ(raciocinioGemini(QStringLiteral("gemini-3-pro"), QStringLiteral("minimal"))->dump(),
            R"({"thinkingLevel":"low","includeThoughts":true})");
  EXPECT_FALSE(raciocinioGemini(QStringLiteral("gemini-3-pro"), QStringLiteral("auto")));
  EXPECT_FALSE(niveisDoRuntimeOficial(QStringLiteral("codex"), QStringLiteral("gpt")));
  EXPECT_EQ(*niveisDoRuntimeOficial(QStringLiteral("claude"), QStringLiteral("claude-haiku-4-5")), QStringList{"auto"});
  EXPECT_EQ(niveisDoRuntimeOficial(QStringLiteral("claude"), QStringLiteral("claude-opus-4-7"))->size(), 5);
  EXPECT_EQ(*niveisDoRuntimeOficial(QStringLiteral("gemini"), QStringLiteral("x")), QStringList{"auto"});
  EXPECT_EQ(niveisDoCodex(Json::parse(R"([{"reasoningEffort":"Low"},{"effort":"high"}," low ",3,{}])")),
            (QStringList{"low", "high", "3"}));
  EXPECT_TRUE(niveisDoCodex(Json::object()).isEmpty());
  EXPECT_EQ(esforcoCodex(QStringLiteral("off")), "minimal");
  EXPECT_EQ(esforcoCodex(QStringLiteral("max")), "xhigh");
  EXPECT_FALSE(esforcoCodex(QString()));
  EXPECT_EQ(esforcoClaudeCli(QStringLiteral("minimal")), "low");
  EXPECT_EQ(esforcoClaudeCli(QStringLiteral("xhigh")), "xhigh");
  EXPECT_EQ(esforcoClaudeCli(QStringLiteral("max")), "max");
}
