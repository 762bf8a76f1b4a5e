/*
 * Checks the text ResumoLsp builds from a language server's JSON: definitions, descriptions and
 * call lists. The fixture writes a real hundred-line file under a temporary root, because the
 * summaries quote source lines and print paths relative to that root. The tests feed hand-made
 * JSON with zero-based positions, as the protocol counts them, and compare text whose positions
 * start at one.
 */
#include "core/codigo/lsp_resumo.h"
#include "apoio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a location whose start and end are the same point. Each numbered marker is replaced at
// both places it appears, so one linha and one coluna fill the whole range.
Json local(const QString &uri, int linha, int coluna) {
  return Json::parse(QStringLiteral(R"({"uri":"%1","range":{"start":{"line":%2,"character":%3},"end":{"line":%2,"character":%3}}})")
                         .arg(uri)
                         .arg(linha)
                         .arg(coluna)
                         .toStdString());
}

class Resumo : public ::testing::Test {
protected:
  void SetUp() override {
    // Both the URIs and the root handed to ResumoLsp come from this one canonical path, so they
    // agree on what lies inside the project.
    raiz = caminhoCanonico(pasta.path());
    QByteArray cem;
    // The trailing blanks are deliberate: the expected excerpts have none, so the summary has to
    // trim line ends.
    for (int i = 1; i <= 100; ++i) cem += "linha " + QByteArray::number(i) + "   \n";
    escrever(raiz + QStringLiteral("/src/cem.cpp"), cem);
  }
  QString uri(const char *rel) const { return uriDeArquivo(raiz + QLatin1Char('/') + QString::fromUtf8(rel)); }
  QTemporaryDir pasta;
  QString raiz;
};

} // namespace

TEST_F(Resumo, DefinicaoComTrechoForaDoProjetoEOmitidas) {
  EXPECT_EQ(ResumoLsp::definicao(local(uri("src/cem.cpp"), 0, 4), raiz, QStringLiteral("clangd")),
            QStringLiteral("Definição (clangd):\nsrc/cem.cpp:1:5\n> 1 | linha 1\n  2 | linha 2\n  3 | linha 3"));
  EXPECT_EQ(ResumoLsp::definicao(local(uri("src/cem.cpp"), 98, 0), raiz, QStringLiteral("c")),
            QStringLiteral("Definição (c):\nsrc/cem.cpp:99:1\n   97 | linha 97\n   98 | linha 98\n>  99 | linha 99\n  100 | linha 100"));
  // Outside the root the URI is kept whole and no source is quoted, whether or not the file exists
  // on this machine.
  EXPECT_EQ(ResumoLsp::definicao(local(QStringLiteral("file:///usr/include/stdio.h"), 9, 0), raiz, QStringLiteral("c")),
            QStringLiteral("Definição (c):\nfile:///usr/include/stdio.h:10:1 (fora do projeto)"));
  Json sete = Json::array();
  for (int i = 0; i < 7; ++i) sete.push_back(local(QStringLiteral("file:///x/y.h"), i, 0));
  const QString t = ResumoLsp::definicao(sete, raiz, QStringLiteral("c"));
  EXPECT_TRUE(t.startsWith(QStringLiteral("Definições (c): 7\n")));
  EXPECT_TRUE(t.endsWith(QStringLiteral("\n… mais 2 local(is) omitido(s).")));
  // A heading, five locations and the closing note make seven lines, hence six line breaks; 7 - 5
  // gives the two omitted.
  EXPECT_EQ(t.count(QLatin1Char('\n')), 6);
  EXPECT_EQ(ResumoLsp::definicao(Json(), raiz, QStringLiteral("c")),
            QStringLiteral("O servidor c não encontrou definição nesta posição. Confira linha/coluna (começam em 1 e "
                           "devem cair sobre o nome)."));
  // A link target with its selection range.
  const auto l = ResumoLsp::locaisDe(Json::parse(
      R"([{"targetUri":"file:///a","targetRange":{"start":{"line":1,"character":0}},"targetSelectionRange":{"start":{"line":2,"character":3}}}])"));
  ASSERT_EQ(l.size(), 1);
  // The selection range wins: its 2 and 3 become 3 and 4, where targetRange would have given 2 and
  // 1.
  EXPECT_EQ(l[0].linha, 3);
  EXPECT_EQ(l[0].coluna, 4);
  // A line number sent as a string is an error, not a zero.
  EXPECT_THROW(ResumoLsp::locaisDe(Json::parse(R"({"uri":"file:///a","range":{"start":{"line":"1","character":0}}})")),
               ErroDeEstadoLsp);
}

TEST_F(Resumo, DescricaoJuntaPedacosECortaEm1500) {
  // A bare string and a language object may share one array; the object becomes a fenced block and
  // a blank line separates the pieces.
  const Json h = Json::parse(R"J({"contents":["texto simples",{"language":"cpp","value":"int soma(int a, int b)"}]})J");
  EXPECT_EQ(ResumoLsp::descricao(h, QStringLiteral("clangd")),
            QStringLiteral("Descrição (clangd):\ntexto simples\n\n```cpp\nint soma(int a, int b)\n```"));
  for (const int n : {1500, 1501}) {
    Json m = Json::object();
    m["contents"] = {{"kind", "markdown"}, {"value", std::string(size_t(n), 'x')}};
    const QString t = ResumoLsp::descricao(m, QStringLiteral("s"));
    // The limit covers the body without its heading. 1500 characters pass untouched; 1501 become
    // 1500 plus one character that marks the cut.
    EXPECT_EQ(t.size(), QStringLiteral("Descrição (s):\n").size() + 1500 + (n > 1500 ? 1 : 0)) << n;
  }
  EXPECT_EQ(ResumoLsp::descricao(Json(), QStringLiteral("s")), QStringLiteral("O servidor s não tem descrição para esta posição."));
}

TEST_F(Resumo, ChamadasPorSecao) {
  Json item = local(uri("src/cem.cpp"), 4, 2);
  item["name"] = "soma";
  // Null and an empty array differ: null leaves the whole section out, while an empty array still
  // prints its heading with a zero.
  Json dados = {{"item", item}, {"entrada", nullptr}, {"saida", Json::array()}};
  EXPECT_EQ(ResumoLsp::chamadas(dados, raiz, QStringLiteral("clangd")),
            QStringLiteral("Chamadas de soma (src/cem.cpp:5) — clangd\nChamadas feitas (0): nenhuma"));
  Json entrada = Json::array();
  for (int i = 0; i < 31; ++i) {
    Json de = local(uri("src/cem.cpp"), i, 0);
    de["name"] = "f" + std::to_string(i);
    // The place printed is the call itself, from the first of fromRanges (50 and 7 give 51:8), not
    // the line where the caller is declared.
    Json c = {{"from", de}, {"fromRanges", Json::array({Json::parse(R"({"start":{"line":50,"character":7}})")})}};
    entrada.push_back(c);
  }
  dados = {{"item", item}, {"entrada", entrada}, {"saida", nullptr}};
  const QString t = ResumoLsp::chamadas(dados, raiz, QStringLiteral("clangd"));
  EXPECT_TRUE(t.contains(QStringLiteral("\nQuem chama (31):\n  src/cem.cpp:51:8 f0\n"))) << t.toStdString();
  EXPECT_TRUE(t.endsWith(QStringLiteral("\n  … mais 1 omitida(s).")));
  EXPECT_FALSE(t.contains(QStringLiteral("Chamadas feitas")));
  EXPECT_EQ(ResumoLsp::chamadas(Json::array(), raiz, QStringLiteral("s")),
            QStringLiteral("O servidor s não reconheceu uma função ou método nesta posição. Aponte linha/coluna para "
                           "o nome da declaração ou chamada."));
}
