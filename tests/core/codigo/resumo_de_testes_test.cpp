// The test summaries over runner output in each runner's documented form,
// the blocks and labels the validation tool relies on, and output meant to
// hurt. The real runners' own output is in executores_test.cpp.
#include "core/codigo/resumo_de_testes.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Turns "no runner recognised" into the text "(nenhum)", so that both outcomes can stand in one
// table of plain strings.
QString bloco(const QString &saida) {
  const std::optional<ResumoDeTestes> r = resumirSaidaDeTestes(saida);
  return r ? r->bloco() : QStringLiteral("(nenhum)");
}

// One row of the table. The first field becomes part of the test's name, and the last is the
// complete expected block, compared in full.
struct Caso {
  const char *nome;
  const char *saida;
  const char *bloco;
};

// Totals are not copied blindly. In the pytest row with a class, 1 failed and 2 errors add up to 3
// failures. In the phpunit row, 2 tests less 2 errors, 1 failure and 1 skip would be -2, so 0
// passed is shown. Without a totals line the failures themselves are counted, and a repeated one
// counts twice but is listed once. A location inside vendor or node_modules is passed over, and a
// failure with no other location is listed without one.
const Caso casos[] = {
    {"cargo_atual_com_id_da_thread",
     "running 2 tests\ntest tests::soma ... FAILED\n\nfailures:\n\n---- tests::soma stdout ----\n"
     "thread 'tests::soma' (471) panicked at src/lib.rs:10:9:\nassertion `left == right` failed\n\n"
     "test result: FAILED. 3 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n",
     "[Resumo dos testes — cargo test] 3 passaram, 1 falharam, 0 pulados\nFalhas:\n- tests::soma (src/lib.rs:10)"},
    {"cargo_antigo_local_no_fim_da_mensagem",
     "test tests::falha ... FAILED\n---- tests::falha stdout ----\n"
     "thread 'tests::falha' panicked at 'assertion failed: `(left == right)`\n  left: `4`,\n right: `5`', "
     "src/lib.rs:16:9\nnote: run with `RUST_BACKTRACE=1`\n\n"
     "test result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out\n",
     "[Resumo dos testes — cargo test] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n- tests::falha (src/lib.rs:16)"},
    {"cargo_sem_local_alem_da_linha_em_branco",
     "test t::a ... FAILED\nthread 't::a' panicked at 'boom\n\nmais', src/x.rs:1:1\n"
     "test result: FAILED. 0 passed; 1 failed; 0 ignored;\n",
     "[Resumo dos testes — cargo test] 0 passaram, 1 falharam, 0 pulados\nFalhas:\n- t::a"},
    {"go_pacote_que_nao_compilou",
     "# exemplo.com/x\n./x.go:3:1: syntax error\nFAIL\texemplo.com/x [build failed]\n",
     "[Resumo dos testes — go test] 0 falharam\nFalhas:\n- pacote exemplo.com/x (sem teste nomeado)"},
    {"go_local_antes_e_depois_da_falha",
     "=== RUN   TestA\n    a_test.go:7: ruim\n--- FAIL: TestA (0.00s)\n=== RUN   TestB\n--- FAIL: TestB (0.00s)\n"
     "    b_test.go:9: pior\n--- PASS: TestC (0.00s)\nFAIL\tx\t0.01s\n",
     "[Resumo dos testes — go test] 1 passaram, 2 falharam\nFalhas:\n- TestA (a_test.go:7)\n- TestB (b_test.go:9)"},
    {"go_repetido_lista_uma_vez_e_conta_duas",
     "--- FAIL: TestA (0.00s)\n--- FAIL: TestA (0.00s)\nFAIL\tx\t0.01s\n",
     "[Resumo dos testes — go test] 2 falharam\nFalhas:\n- TestA"},
    {"pytest_sem_linha_de_totais",
     "FAILED tests/test_a.py::test_x - assert 1 == 2\nERROR tests/test_b.py::test_y\n",
     "[Resumo dos testes — pytest] 2 falharam\nFalhas:\n- tests/test_a.py::test_x\n- tests/test_b.py::test_y"},
    {"pytest_classe_e_parametro",
     "_____________________ TestSoma.test_p[2] _____________________\n\ntests/test_a.py:12: AssertionError\n"
     "FAILED tests/test_a.py::TestSoma::test_p[2] - assert 3\n"
     "==================== 1 failed, 4 passed, 2 errors in 0.12s ====================\n",
     "[Resumo dos testes — pytest] 4 passaram, 3 falharam\nFalhas:\n- tests/test_a.py::TestSoma::test_p[2] (tests/test_a.py:12)"},
    {"phpunit_mais_erros_que_testes_e_vendor",
     "1) App\\SomaTest::testA\nErro\n/proj/vendor/phpunit/x.php:10\n\n"
     "Tests: 2, Assertions: 3, Errors: 2, Failures: 1, Skipped: 1.\n",
     "[Resumo dos testes — phpunit] 0 passaram, 3 falharam, 1 pulados\nFalhas:\n- App\\SomaTest::testA"},
    {"phpunit_ok", "OK (5 tests, 9 assertions)\n", "[Resumo dos testes — phpunit] 5 passaram, 0 falharam, 0 pulados"},
    {"jest_console_e_suite_que_nao_rodou",
     "  ● Console\n\n    console.log\n      oi\n      at Object.log (src/a.test.js:3:11)\n\n"
     "  ● Test suite failed to run\n\n    Cannot find module\n      at Resolver (src/b.test.js:1:1)\n\n"
     "Tests:       1 failed, 2 passed, 1 todo, 4 total\n",
     "[Resumo dos testes — jest] 2 passaram, 1 falharam, 1 pulados\nFalhas:\n- Test suite failed to run"},
    {"jest_pilha_em_node_modules_passa",
     "  ● soma › falha\n\n      at Object.<anonymous> (node_modules/expect/a.js:1:1)\n"
     "      at Object.toBe (src/soma.test.js:9:24)\n\nTests:       1 failed, 1 total\n",
     "[Resumo dos testes — jest] 0 passaram, 1 falharam, 0 pulados\nFalhas:\n- soma › falha (src/soma.test.js:9)"},
    {"jest_so_com_cruzados",
     "  ✕ soma falha (3 ms)\n  × outra\n",
     "[Resumo dos testes — jest] 2 falharam\nFalhas:\n- soma falha\n- outra"},
    {"vitest",
     " FAIL  src/soma.test.js > soma > falha\nAssertionError: x\n ❯ src/soma.test.js:10:24\n\n"
     "      Tests  1 failed | 1 passed | 1 skipped (3)\n",
     "[Resumo dos testes — vitest] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n- src/soma.test.js > soma > falha (src/soma.test.js:10)"},
    // The Dart reporter, as its documentation shows it.
    {"dart_compacto",
     "00:01 +0: loading test/soma_test.dart\n00:02 +1: soma passa\n00:02 +1 -1: soma falha [E]\n"
     "  Expected: <5>\n    Actual: <4>\n  package:test_api  expect\n  test/soma_test.dart 9:5  main.<fn>.<fn>\n"
     "00:02 +1 ~1 -1: soma pulado\n00:02 +1 ~1 -1: Some tests failed.\n",
     "[Resumo dos testes — flutter/dart test] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n- soma falha (test/soma_test.dart:9)"},
    {"dart_local_em_parenteses",
     "00:01 +0 -1: x [E]\n  at main (file:///p/test/x_test.dart:4:3)\n00:01 +0 -1: Some tests failed.\n",
     "[Resumo dos testes — flutter/dart test] 0 passaram, 1 falharam, 0 pulados\nFalhas:\n- x (/p/test/x_test.dart:4)"},
    // Lines of two runners: the first parser in the order wins.
    {"cargo_antes_de_go",
     "test a ... FAILED\n--- FAIL: TestA (0.00s)\ntest result: FAILED. 0 passed; 1 failed; 0 ignored;\n",
     "[Resumo dos testes — cargo test] 0 passaram, 1 falharam, 0 pulados\nFalhas:\n- a"},
    {"cores_e_retornos_de_carro",
     "\x1B[31m--- FAIL: TestA (0.00s)\x1B[0m\r\n\x1B[1;32m--- PASS\x1B[0m: TestB (0.00s)\rok\tx\t0.01s\n",
     "[Resumo dos testes — go test] 1 passaram, 1 falharam\nFalhas:\n- TestA"},
    {"nenhum_executor", "tudo certo\n", "(nenhum)"},
};

// Holds no state. It exists so that each row of the table can run as a test of its own.
class Executores : public ::testing::TestWithParam<Caso> {};

}  // namespace

TEST_P(Executores, BlocoDoExecutor) {
  EXPECT_EQ(bloco(QString::fromUtf8(GetParam().saida)), QString::fromUtf8(GetParam().bloco));
}

// The second argument names each test after its row, so a failure points to the case and not to an
// index. GoogleTest accepts letters, digits and underscores here and requires the names to differ,
// which a new row must respect.
INSTANTIATE_TEST_SUITE_P(Saidas, Executores, ::testing::ValuesIn(casos),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST(ResumoDeTestes, RotulosSoComDuasSaidasERaizRelativaEOQueNaoEhTestePassaInteiro) {
  // The first line, after "$ ", is the command that was run, and the label in the summary is taken
  // from it.
  const QString lint = QStringLiteral("$ npm run lint\nsem problemas");
  const QString jest = QStringLiteral(
      "$ npm test\n  ● soma › adds\n\n      at Object.<anonymous> (C:\\proj\\src\\soma.test.js:7:3)\n\n"
      "Tests:       1 failed, 4 passed, 5 total");
  // With two outputs the block says which command it belongs to, here "jest: npm test". The root
  // and its separator are cut from the path, so C:\proj\src\soma.test.js becomes src\soma.test.js.
  // Both outputs follow complete, in the order given and with a blank line between them, including
  // the one that has no tests.
  EXPECT_EQ(saidaComResumoDeTestes({lint, jest}, QStringLiteral("C:\\proj")),
            QStringLiteral("[Resumo dos testes — jest: npm test] 4 passaram, 1 falharam, 0 pulados\nFalhas:\n"
                           "- soma › adds (src\\soma.test.js:7)\n\n--- Saída completa ---\n") +
                lint + QStringLiteral("\n\n") + jest);
  // One output: no label, even with its command line.
  EXPECT_TRUE(saidaComResumoDeTestes({jest}, QStringLiteral("C:\\proj\\"))
                  .startsWith(QStringLiteral("[Resumo dos testes — jest] 4 passaram")));
  // With nothing to summarise the text comes back as it was, without even the heading for the
  // complete output.
  EXPECT_EQ(saidaComResumoDeTestes({lint}, QStringLiteral("/p")), lint);
  // A root with "/" only gets "/".
  const QString go = QStringLiteral("--- FAIL: TestA (0.00s)\n    /p/a_test.go:3: x\n");
  EXPECT_TRUE(saidaComResumoDeTestes({go}, QStringLiteral("/p")).startsWith(QStringLiteral(
      "[Resumo dos testes — go test] 1 falharam\nFalhas:\n- TestA (a_test.go:3)\n\n--- Saída completa ---\n")));
}

// An output moved in takes the summary in its own buffer; one still held
// elsewhere is copied and stays as it was.
TEST(ResumoDeTestes, SaidaEntregueOuCompartilhadaDaOMesmoTexto) {
  QString go = QStringLiteral("--- FAIL: TestA (0.00s)\n    /p/a_test.go:3: x\n");
  // 20,000 lines that bear no result make the text large without changing the summary.
  for (int i = 0; i < 20000; ++i) go += QStringLiteral("=== RUN   TestB%1\n").arg(i);
  const QString esperado = QStringLiteral(
                               "[Resumo dos testes — go test] 1 falharam\nFalhas:\n- TestA (a_test.go:3)\n\n"
                               "--- Saída completa ---\n") +
                           go;
  // Qt strings share their buffer until one is written to, so guardada and go point at the same
  // characters here. The function thus receives a text it does not hold alone and must not write
  // the summary into it.
  const QString guardada = go;
  EXPECT_EQ(saidaComResumoDeTestes({guardada}, QStringLiteral("/p")), esperado);
  EXPECT_EQ(guardada, go);
  // Building the string from pointer and length copies the characters, so the list is the sole
  // holder of this buffer. Together with std::move that brings about the case where the text can
  // be changed in place. A plain copy of go would still share its buffer.
  QStringList entregue{QString(go.constData(), go.size())};
  EXPECT_EQ(saidaComResumoDeTestes(std::move(entregue), QStringLiteral("/p")), esperado);
}

TEST(ResumoDeTestes, TrintaFalhasEUmaAMais) {
  // Builds an output of n failures named Test0 to Test(n-1), so the last name shown tells where
  // the list was cut.
  const auto saida = [](int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QStringLiteral("--- FAIL: Test%1 (0.00s)\n").arg(i);
    return s;
  };
  // 30 failures are listed in full, up to Test29. With 31 the list still stops at Test29, and the
  // one left over is counted in the closing line.
  EXPECT_FALSE(bloco(saida(30)).contains(QStringLiteral("mais")));
  EXPECT_TRUE(bloco(saida(30)).endsWith(QStringLiteral("- Test29")));
  EXPECT_TRUE(bloco(saida(31)).endsWith(QStringLiteral("- Test29\n- … mais 1")));
  // No total is set here, so the block has to say that totals are missing and not show zeros,
  // which would read as a run without tests.
  ResumoDeTestes vazio;
  vazio.executor = QStringLiteral("pytest");
  EXPECT_EQ(vazio.bloco(), QStringLiteral("[Resumo dos testes — pytest] totais não informados"));
}

// Output meant to hurt: every case answers within a bounded time and
// recognises what it holds.
TEST(ResumoDeTestes, SaidaHostilEmTempoLimitado) {
  QString enorme;
  // Reserved up front so that the loop does not keep moving a growing buffer. The sizes count
  // UTF-16 units of two bytes each, so the text takes about 50 MB.
  enorme.reserve(26 * 1024 * 1024);
  const QString linha = QStringLiteral("tests/test_a.py::test_%1 PASSED [ 50%]\n");
  while (enorme.size() < 25 * 1024 * 1024) enorme += linha.arg(enorme.size());
  // The one failure stands at the very end, so it is found only if the whole text is read.
  enorme += QStringLiteral("FAILED tests/test_a.py::test_x - boom\n");
  // The totals come after about a million "=" on the same line. Lines are read up to kLinhaMaxima
  // characters, so the totals are cut off and no runner is recognised.
  QString umMega(1024 * 1024, u'=');
  umMega += QStringLiteral(" 1 passed in 0.1s =\n");
  // 4,096 null characters follow the failure, to show that they don't end the text early or hide
  // what came before.
  const QString nulos = QStringLiteral("--- FAIL: TestA (0.00s)\n") + QString(4096, QChar(0)) + QStringLiteral("\n");
  QString progresso;
  // Each carriage return starts a new line, as progress displays do, so this makes 100,000 short
  // lines ahead of the result.
  for (int i = 0; i < 100000; ++i) progresso += QStringLiteral("\r%1%").arg(i % 100);
  progresso += QStringLiteral("\ntest result: ok. 2 passed; 0 failed; 0 ignored;\n");
  // The sequences are broken on purpose. A colour code may hold spaces and dashes before its
  // closing letter, so the second one runs on through "--- F" and takes the start of the failure
  // line with it. What is left names no failure, hence "(nenhum)".
  const QString quebradas = QStringLiteral("\x1B[31\x1B[--- FAIL: TestQ (0.00s)\n\x1B[");
  for (const auto &[saida, espera] : std::initializer_list<std::pair<QString, QString>>{
           {enorme, QStringLiteral("- tests/test_a.py::test_x")},
           {umMega, QStringLiteral("(nenhum)")},
           {nulos, QStringLiteral("- TestA")},
           {progresso, QStringLiteral("2 passaram")},
           {quebradas, QStringLiteral("(nenhum)")}}) {
    // A new timer for each case, so a slow one is not hidden by the others. The bound is wide,
    // meant to catch runaway matching and not small slowdowns.
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(bloco(saida).contains(espera)) << bloco(saida).left(200).toStdString();
    EXPECT_LT(t.elapsed(), 20000);
  }
}

// The lines the parsers read, beside a plain split at "\r\n", "\r" and
// "\n", and each line's head as its first characters.
TEST(ResumoDeTestes, LinhasComoUmaDivisaoSimples) {
  const QString longa = QString(5000, QLatin1Char('x'));
  // The samples mix the three line endings. "a\r\r\nb" gives "a", an empty line and "b", since the
  // first \r stands alone and the second pairs with \n. A lone "\r" gives two empty lines, and an
  // empty text gives one.
  const QStringList saidas = {
      QStringLiteral("a\nb\n"),         QStringLiteral("a\r\nb\r\n"),       QStringLiteral("a\rb\rc"),
      QStringLiteral("a\r\r\nb"),       QStringLiteral("\r"),               QStringLiteral("\n\r"),
      QStringLiteral("x\r"),            QStringLiteral("fim  \t\n  recuo  "), QStringLiteral("\x1B[31mvermelho\x1B[0m\r\nok"),
      QStringLiteral("\n\n\r\n\r\r"),   longa + QStringLiteral("\r\n") + longa, QString(),
      QStringLiteral("test result: ok\r\nthread 'x'"),
  };
  for (const QString &saida : saidas) {
    // Names the sample in any failure below, cut to 40 characters because one of them holds two
    // lines of 5,000.
    SCOPED_TRACE(saida.left(40).toStdString());
    QString limpa = saida;
    // Colour codes go before the split, so they count neither towards the length limit nor among
    // the first characters of a line.
    limpa.remove(QRegularExpression(QStringLiteral("\x1B\\[[0-?]*[ -/]*[@-~]")));
    // "\r\n" has to be the first alternative. Otherwise \r would match by itself and each pair
    // would yield an extra empty line.
    QStringList esperadas = limpa.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString &l : esperadas) {
      // The cut comes first and the trailing blanks go afterwards, so blanks left at the cut are
      // removed too. Leading blanks stay, as in "  recuo".
      l.truncate(resumo_de_testes::kLinhaMaxima);
      while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
    }
    const resumo_de_testes::Linhas lidas = resumo_de_testes::_linhas(saida);
    QStringList textos;
    for (const resumo_de_testes::Linha &l : lidas.linhas) {
      textos << l.texto.toString();
      // The head is a fixed block of eight UTF-16 units without a terminator, so the length is
      // given explicitly and any zeros in it are kept.
      const QString cabeca = QString::fromUtf16(l.cabeca, 8);
      // A line shorter than eight characters is filled up with zeros: "ok" becomes o, k and six
      // zeros. Adding eight zeros and cutting back to eight builds the same thing for any length,
      // even an empty line.
      EXPECT_EQ(cabeca, QString(l.texto.left(8).toString() + QString(8, QChar(0))).left(8)) << l.texto.toString().toStdString();
    }
    // Compared as whole lists, so a missing, extra or misplaced line fails as well as a wrong
    // text.
    EXPECT_EQ(textos, esperadas);
  }
}
