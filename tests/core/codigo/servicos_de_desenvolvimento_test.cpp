// The project panel's readings: a language server's diagnostics, an lcov
// report, a test run's verdict and quick search over the index.
#include "core/codigo/servicos_de_desenvolvimento.h"

#include <gtest/gtest.h>

TEST(ServicosDeDesenvolvimento, ProblemasDoLspComPosicaoSeveridadeECodigo) {
  // The last entry is not an object and is dropped without spoiling the others, so four entries
  // give three problems.
  const Json d = Json::parse(R"([
    {"range":{"start":{"line":4,"character":2}},"severity":1,"message":"erro","code":"E1"},
    {"severity":4,"message":"dica","code":1234},
    {"range":{"start":{"line":0}},"severity":2},
    "não é objeto"])");
  const QList<ProblemaCodigo> p = problemasDoLsp(d, QStringLiteral("/p/a.cpp"));
  ASSERT_EQ(p.size(), 3);
  // Positions move from zero-based to one-based: 4 and 2 become 5 and 3. Without a range, both
  // fall back to the first position.
  EXPECT_EQ(p[0].linha, 5);
  EXPECT_EQ(p[0].coluna, 3);
  EXPECT_EQ(p[0].codigo, QStringLiteral("E1"));
  // Severity 4, the protocol's hint, has no level of its own here and counts as information.
  EXPECT_EQ(p[1].severidade, SeveridadeProblema::informacao);
  EXPECT_EQ(p[1].linha, 1);
  // A numeric code is turned into text, so both forms of code end in the same field.
  EXPECT_EQ(p[1].codigo, QStringLiteral("1234"));
  EXPECT_EQ(p[2].severidade, SeveridadeProblema::aviso);
  EXPECT_TRUE(p[2].mensagem.isEmpty());
  EXPECT_TRUE(problemasDoLsp(Json::object(), QString()).isEmpty());
}

TEST(ServicosDeDesenvolvimento, LcovSoRegistrosFechados) {
  // Blanks around the path and a carriage return after the closing word are tolerated. A count
  // that is not a number reads as 0, and c.py is lost because its record never closes.
  const QList<CoberturaArquivo> c = LeitorLcov::analisar(QStringLiteral(
      "TN:\nSF: a.py \nLF:10\nLH:7\nend_of_record\r\nSF:b.py\nLF:4\nLH:x\nend_of_record\nSF:c.py\nLF:3\nLH:3\n"));
  EXPECT_EQ(c, QList<CoberturaArquivo>({{"a.py", 10, 7}, {"b.py", 4, 0}}));
}

TEST(ServicosDeDesenvolvimento, TestesPassamSoComSaidaZero) {
  EXPECT_FALSE(execucaoDeTestesOk(QStringLiteral("2 failed"), 0, ResumoTestes{0, 2, 0}));
  // The counts still say two failures, but the runner's own closing sentence outweighs them when
  // the exit code is zero.
  EXPECT_TRUE(execucaoDeTestesOk(QStringLiteral("All tests passed!"), 0, ResumoTestes{0, 2, 0}));
  EXPECT_FALSE(execucaoDeTestesOk(QStringLiteral("3 passed"), 1, ResumoTestes{3, 0, 0}));
  // No exit code is treated like a failing one, however good the text looks.
  EXPECT_FALSE(execucaoDeTestesOk(QStringLiteral("3 passed"), std::nullopt, ResumoTestes{3, 0, 0}));
}

TEST(ServicosDeDesenvolvimento, BuscaRapidaPorNomeCaminhoESimbolo) {
  MapaDoProjeto m;
  for (const char *c : {"src/util.py", "src/app.py", "lib/outra.py", "docs/app.md"}) {
    ArquivoIndexado a;
    a.caminho = QString::fromLatin1(c);
    m.arquivos << a;
  }
  m.arquivos[2].simbolos = {QStringLiteral("montarApp"), QStringLiteral("AppBuilder")};
  // The search ignores case and the blanks around the query. Both symbols of outra.py contain the
  // word, and the label shows the first of them.
  const QList<ItemBuscaRapida> r = BuscaRapidaProjeto::buscar(m, QStringLiteral("  APP "));
  QStringList rotulos;
  for (const auto &i : r) rotulos << i.rotulo;
  // app.py: starts 18 + path 10 + subsequence 8-(6-3)=5; app.md ties and
  // comes by path; outra.py only through its symbol.
  EXPECT_EQ(rotulos, QStringList({"docs/app.md", "src/app.py", "montarApp — lib/outra.py"}));
  EXPECT_EQ(r[0].pontuacao, 33);
  // An empty query filters nothing and lists all four files.
  EXPECT_EQ(BuscaRapidaProjeto::buscar(m, QString()).size(), 4);
  // Two terms add up; one matching alone still lists.
  EXPECT_EQ(BuscaRapidaProjeto::buscar(m, QStringLiteral("util src")).first().arquivo.caminho, QStringLiteral("src/util.py"));
}
