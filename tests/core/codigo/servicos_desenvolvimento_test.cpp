// Problems, coverage, test counts, quick search and terminal references as
// pure functions of the text handed in.
#include "core/codigo/servicos_desenvolvimento.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// GoogleTest finds this function through argument-dependent lookup, so it has to stand outside the
// anonymous namespace; in there it would be ignored and a failed comparison would print something
// far less readable. The severity is cast because a scoped enum has no stream output.
void PrintTo(const ProblemaCodigo &p, std::ostream *os) {
  *os << p.caminho.toStdString() << ':' << p.linha << ':' << p.coluna << " [" << int(p.severidade) << "] "
      << p.mensagem.toStdString() << " {" << p.codigo.toStdString() << '}';
}

namespace {

Json ler(const char *t) { return Json::parse(t); }

ProblemaCodigo problema(const char *caminho, int linha, int coluna, const char *mensagem, SeveridadeProblema s,
                        const char *codigo = "") {
  // The braces fill ProblemaCodigo by position, so this order must follow its fields. Text goes
  // through fromUtf8 because messages carry accents.
  return {QString::fromUtf8(caminho), linha, coluna, QString::fromUtf8(mensagem), s, QString::fromUtf8(codigo)};
}

ArquivoIndexado arquivo(const char *caminho, QStringList simbolos = {}) {
  ArquivoIndexado a;
  a.caminho = QString::fromUtf8(caminho);
  a.simbolos = std::move(simbolos);
  return a;
}

}  // namespace

TEST(Problemas, DoLsp) {
  using S = SeveridadeProblema;
  // Anything but an array at the top yields an empty list instead of an exception.
  EXPECT_TRUE(problemasDoLsp(ler(R"({"a":1})"), QStringLiteral("x.cpp")).isEmpty());
  const QList<ProblemaCodigo> p = problemasDoLsp(
      ler(R"([{"range":{"start":{"line":4,"character":2}},"severity":2,"message":"m","code":"W1"},
              {"severity":4,"message":"dica","code":7501},
              {"severity":3,"range":{"start":{"line":1e30,"character":-5}}},
              "não é objeto",
              {"message":{"value":"x"}}])"),
      QStringLiteral("/p/x.cpp"));
  // Damaged fields fall back one by one instead of dropping the entry. A line of 1e30 and a column
  // of -5 both become 1, a missing severity counts as an error, and a message that is an object is
  // kept as its compact JSON.
  EXPECT_EQ(p, (QList<ProblemaCodigo>{problema("/p/x.cpp", 5, 3, "m", S::aviso, "W1"),
                                      problema("/p/x.cpp", 1, 1, "dica", S::informacao, "7501"),
                                      problema("/p/x.cpp", 1, 1, "", S::informacao),
                                      problema("/p/x.cpp", 1, 1, R"({"value":"x"})", S::erro)}));
}

TEST(Problemas, LinhasDeFerramentas) {
  using S = SeveridadeProblema;
  // Each line exercises a different shape: a dash before the severity, colour codes in the middle,
  // bullets as separators, no severity word, and two problems divided by a lone carriage return.
  const QString saida = QString::fromUtf8(
      "src/a.ts:3:7 - error TS2322: Type 'string' is not assignable\n"
      "\x1B[1msrc/b.c:10:2:\x1B[0m \x1B[35mwarning:\x1B[0m unused variable 'x' [-Wunused-variable]\r\n"
      "lib/c.dart:1:1 • Missing return • missing_return\n"
      "x.py:2:3: sem palavra de gravidade\n"
      "y.cpp:4:5: note: declared here\n"
      "z.c:1:1: remark: loop vectorized\n"
      "w.c:1:1: error:   \n"
      "r1.c:1:2: error: um\rr2.c:3:4: warning: dois\r\r\n\n"
      "nada aqui\n"
      "q.go:9:1: aviso: em português [regra]\n");
  // Only a trailing bracket or the last bullet field becomes the code, so TS2322 stays in the
  // message. A line without a severity word is an error, while note and remark are information.
  // Lines without a position and blank lines give nothing.
  EXPECT_EQ(ProblemMatcherVexora::analisar(saida),
            (QList<ProblemaCodigo>{problema("src/a.ts", 3, 7, "TS2322: Type 'string' is not assignable", S::erro),
                                   problema("src/b.c", 10, 2, "unused variable 'x'", S::aviso, "-Wunused-variable"),
                                   problema("lib/c.dart", 1, 1, "Missing return", S::erro, "missing_return"),
                                   problema("x.py", 2, 3, "sem palavra de gravidade", S::erro),
                                   problema("y.cpp", 4, 5, "declared here", S::informacao),
                                   problema("z.c", 1, 1, "loop vectorized", S::informacao),
                                   // An empty message after the word: the word is the message.
                                   problema("w.c", 1, 1, ":", S::erro),
                                   // A carriage return alone ends a line too.
                                   problema("r1.c", 1, 2, "um", S::erro),
                                   problema("r2.c", 3, 4, "dois", S::aviso),
                                   problema("q.go", 9, 1, "em português", S::aviso, "regra")}));
}

TEST(Problemas, SaidaHostilEmTempoLimitado) {
  QString log;
  // Reserving first keeps the long run of appends from copying the growing text again and again.
  log.reserve(26 * 1024 * 1024);
  while (log.size() < 25 * 1024 * 1024) log += QStringLiteral("[ 12%] Building CXX object src/CMakeFiles/a.dir/b.cpp.o\n");
  log += QStringLiteral("src/b.cpp:1:2: error: fim\n");
  // A million colons offer a million places where a path could end, which is where a backtracking
  // pattern would turn quadratic. The line must yield no problem at all.
  const QString megaLinha = QString(1024 * 1024, u':') + QStringLiteral("1:2: error: x");
  const QString nulos = QStringLiteral("a.c:1:2: error: com ") + QString(10, QChar(0)) + QStringLiteral(" nulos");
  for (const auto &[texto, total] : std::initializer_list<std::pair<QString, qsizetype>>{{log, 1}, {megaLinha, 0}, {nulos, 1}}) {
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ProblemMatcherVexora::analisar(texto).size(), total);
    // The ceiling is loose on purpose: it is there to catch time that grows out of proportion, not
    // to measure speed on a given machine.
    EXPECT_LT(t.elapsed(), 20000);
  }
}

TEST(Cobertura, RegistrosContagensRuinsEPercentual) {
  const QString relatorio = QStringLiteral(
      "TN:\nSF:/p/a.c\nDA:1,1\nLF:10\nLH:4\nend_of_record\r\n"
      "SF: /p/b.c \nLF:1e30\nLH:-3\nend_of_record\n"
      "SF:/p/c.c\nLF:5\nLH:99999999999999999999\nend_of_record\n"
      "end_of_record\n"
      // lcov's capture without the totals: its line records count.
      "SF:/p/d.c\nFN:1,f\nDA:1,1\nDA:2,0\nDA:3,12345678901234567890\nDA:4,x\nend_of_record\n"
      "SF:/p/sem_fim.c\nLF:3\nLH:3\n");
  const QList<CoberturaArquivo> c = LeitorLcov::analisar(relatorio);
  // In a.c the totals win over its single DA line. In b.c 1e30 and -3 both read as 0, and in c.c
  // the overflowing LH becomes 0 while LF keeps its 5. The stray end_of_record adds no file. In
  // d.c four DA lines are found and two are hit: a count too large for a signed 64-bit integer is
  // still a hit, and "x" is not.
  EXPECT_EQ(c, (QList<CoberturaArquivo>{{QStringLiteral("/p/a.c"), 10, 4}, {QStringLiteral("/p/b.c"), 0, 0}, {QStringLiteral("/p/c.c"), 5, 0},
                                           {QStringLiteral("/p/d.c"), 4, 2}}));
  // The percentage is taken over the summed lines, not averaged per file: hits 4 + 0 + 0 + 2 = 6,
  // found 10 + 0 + 5 + 4 = 19.
  EXPECT_DOUBLE_EQ(*LeitorLcov::percentual(c), 6 * 100.0 / 19);
  // With no files there is nothing to divide by, so the result is empty instead of 0.
  EXPECT_FALSE(LeitorLcov::percentual({}));
  // Hits past the lines found count up to them.
  EXPECT_DOUBLE_EQ(*LeitorLcov::percentual({{QStringLiteral("x"), 2, 9}}), 100.0);
}

TEST(ResultadoDeTestes, ContagensEProgressoESucesso) {
  struct Caso {
    const char *saida;
    std::optional<int> codigo;
    // The order is passed, failed, skipped, and then the verdict.
    ResumoTestes esperado;
  } casos[] = {
      {"3 passed\n... +5 -1 ...", 0, {5, 1, 0, false}},
      {"Tests: 2 failed, 10 passed", 0, {10, 2, 0, false}},
      {"2 failed but All Tests Passed", 0, {0, 2, 0, true}},
      {"1,234 passing 3 skipped", 0, {1234, 0, 3, true}},
      {"1 passed", 1, {1, 0, 0, false}},
      {"1 passed", std::nullopt, {1, 0, 0, false}},
      {"7 aprovados, 1 ignorado, 2 falharam", 0, {7, 2, 1, false}},
  };
  // The progress counter "+5 -1" replaces the earlier "3 passed", and "1,234" is read with its
  // thousands separator. The closing sentence "All Tests Passed" turns the verdict true even
  // beside two failures, whereas an exit code of 1 or none at all makes it false despite a clean
  // count.
  for (const Caso &c : casos)
    EXPECT_EQ(LeitorResultadoTestes::analisar(QString::fromUtf8(c.saida), c.codigo), c.esperado) << c.saida;
}

TEST(BuscaRapida, PontuacaoRotulosOrdemELimite) {
  MapaDoProjeto mapa;
  mapa.arquivos = {arquivo("src/main.cpp", {"int main()"}), arquivo("src/util/main_helper.cpp"),
                   arquivo("docs/manual.md"), arquivo("b/main.cpp"), arquivo("src/rede.cpp", {"class Cliente", "Servidor"})};
  // Label and score are joined in one string, so a single list comparison checks the matches,
  // their order and their points together.
  const auto rotulos = [&mapa](const char *busca) {
    QStringList r;
    for (const ItemBuscaRapida &i : BuscaRapidaProjeto::buscar(mapa, QString::fromUtf8(busca)))
      r << QStringLiteral("%1=%2").arg(i.rotulo).arg(i.pontuacao);
    return r;
  };
  // A query of blanks counts as empty: files come in the order of the map, with no points and no
  // sorting by path.
  EXPECT_EQ(rotulos("  "), QStringList({"src/main.cpp=0", "src/util/main_helper.cpp=0", "docs/manual.md=0", "b/main.cpp=0",
                                        "src/rede.cpp=0"}));
  // "main.cpp": the name (30), its start (18), the path (10), the subsequence
  // (8); equal scores by path; a longer name only by its subsequence.
  EXPECT_EQ(rotulos("MAIN.cpp"), QStringList({"b/main.cpp=66", "src/main.cpp=66", "src/util/main_helper.cpp=1"}));
  // Two words add up; one that matches one word is still listed; the last
  // matching word names the symbol.
  EXPECT_EQ(rotulos("rede servidor"), QStringList({"Servidor — src/rede.cpp=44"}));
  // A symbol match is worth 12. That explains the 44 above: "rede" earns 18 for the start, 10 for
  // the path and 8 - (8 - 4) = 4 for the subsequence, which is 32, and "servidor" adds 12.
  EXPECT_EQ(rotulos("cliente"), QStringList({"class Cliente — src/rede.cpp=12"}));
  MapaDoProjeto grande;
  // The buffer behind qPrintable lives until the end of this statement, and arquivo copies it into
  // a QString before then.
  for (int i = 0; i < 60; ++i) grande.arquivos << arquivo(qPrintable(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'))));
  // Sixty files match, but the list stops at 40; the empty query obeys the same limit.
  EXPECT_EQ(BuscaRapidaProjeto::buscar(grande, QStringLiteral("f")).size(), 40);
  EXPECT_EQ(BuscaRapidaProjeto::buscar(grande, QString()).size(), 40);
}

TEST(ReferenciaDoTerminal, CaminhoSobOCliqueEPalavrasAntes) {
  const QString pt = QStringLiteral("Erro em src/app.ts:12:5 ao compilar");
  // Column 2 is on the word "Erro". A path elsewhere in the line does not count, only the one
  // under the click.
  EXPECT_FALSE(referenciaDeTerminal(pt, 2));
  EXPECT_EQ(referenciaDeTerminal(pt, 10), (ReferenciaArquivoTerminal{QStringLiteral("src/app.ts"), 12}));
  const QString js = QStringLiteral("    at Object.<anonymous> (C:\\proj\\a.test.js:7:3)");
  // The colon after the drive letter belongs to the path and must not be taken for the one before
  // the line number. The parentheses around the reference are left out.
  EXPECT_EQ(referenciaDeTerminal(js, 30), (ReferenciaArquivoTerminal{QStringLiteral("C:\\proj\\a.test.js"), 7}));
  const QString rust = QStringLiteral("  --> src/main.rs:0:1");
  EXPECT_EQ(referenciaDeTerminal(rust, 8), (ReferenciaArquivoTerminal{QStringLiteral("src/main.rs"), 1}));
  // In the raw text column 3 falls inside the colour sequence; with the colours removed it falls
  // on the path. The result carries no trace of the escape codes.
  EXPECT_EQ(referenciaDeTerminal(QStringLiteral("\x1B[31m./x/y.py:3\x1B[0m"), 3),
            (ReferenciaArquivoTerminal{QStringLiteral("./x/y.py"), 3}));
  EXPECT_FALSE(referenciaDeTerminal(QStringLiteral("sem caminho algum"), 3));
}
