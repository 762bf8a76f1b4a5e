// The real runners, compilers, linters and coverage tools on fixture
// projects (one passing, one failing and one skipped test each): their
// output, as the validation tool and the project panel get it, gives the
// summaries, problems and coverage they should.
#include "core/codigo/resumo_de_testes.h"
#include "core/codigo/servicos_desenvolvimento.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Rodada {
  int codigo = -1;
  QString saida;  // both streams, in order
};

// A fixture project copied to a folder of its own (a runner may write next
// to it); its canonical path is the project root.
class Executor : public ::testing::Test {
protected:
  QString copiar(const QString &nome) {
    const QString origem = QDir(aoLadoDoTeste(VEXORA_PROJETOS_DE_TESTE)).filePath(nome);
    // Not under the fixture's own name: Vitest drops stack frames of paths
    // holding "/vitest/".
    const QString destino = QDir(pasta.path()).filePath(QStringLiteral("soma"));
    QDirIterator it(origem, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      const QString alvo = QDir(destino).filePath(QDir(origem).relativeFilePath(f));
      QDir().mkpath(QFileInfo(alvo).absolutePath());
      QFile::copy(f, alvo);
    }
    raiz = QFileInfo(destino).canonicalFilePath();
    return raiz;
  }

  Rodada rodar(const QString &programa, const QStringList &args, const QProcessEnvironment &ambiente = ambienteLimpo()) {
    QProcess p;
    p.setWorkingDirectory(raiz);
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programa, args);
    if (!p.waitForFinished(240000)) {
      p.kill();
      p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
  }

  // What validar_projeto hands over: "$ command", the output without
  // trailing blanks.
  QString resumo(const QString &comando, const Rodada &r) {
    QString saida = r.saida;
    while (!saida.isEmpty() && saida.back().isSpace()) saida.chop(1);
    const QString texto = saidaComResumoDeTestes({QStringLiteral("$ ") + comando + QLatin1Char('\n') + saida}, raiz);
    return texto.section(QStringLiteral("\n\n--- Saída completa ---\n"), 0, 0);
  }

  static QProcessEnvironment ambienteLimpo() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"RUST_BACKTRACE", "CI", "FORCE_COLOR", "NO_COLOR", "PYTEST_ADDOPTS"}) e.remove(QString::fromLatin1(v));
    return e;
  }

  static bool tem(const QString &programa) { return !QStandardPaths::findExecutable(programa).isEmpty(); }
  static QString npm(const char *programa) {
    return QDir(aoLadoDoTeste(VEXORA_EXECUTORES_NPM)).filePath(QString::fromLatin1(programa));
  }

  QTemporaryDir pasta;
  QString raiz;
};

#define PRECISA(condicao, o_que)                                                                   \
  if (!(condicao)) GTEST_SKIP() << o_que << " ausente: rode scripts/setup"

}  // namespace

TEST_F(Executor, Pytest) {
  PRECISA(QFileInfo::exists(QStringLiteral("/usr/bin/python3")), "python3");
  copiar(QStringLiteral("pytest"));
  const Rodada r = rodar(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("pytest"),
                                                               QStringLiteral("-p"), QStringLiteral("no:cacheprovider")});
  EXPECT_EQ(r.codigo, 1) << r.saida.toStdString();
  EXPECT_EQ(resumo(QStringLiteral("python -m pytest"), r),
            QStringLiteral("[Resumo dos testes — pytest] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
                           "- tests/test_soma.py::test_falha (tests/test_soma.py:13)"));
  EXPECT_EQ(LeitorResultadoTestes::analisar(r.saida, r.codigo), (ResumoTestes{1, 1, 1, false}));
}

TEST_F(Executor, JestComCobertura) {
  PRECISA(QFileInfo::exists(npm("jest")), "jest");
  copiar(QStringLiteral("jest"));
  const Rodada r = rodar(npm("jest"), {QStringLiteral("--coverage"), QStringLiteral("--ci")});
  EXPECT_EQ(r.codigo, 1) << r.saida.toStdString();
  EXPECT_EQ(resumo(QStringLiteral("npm test"), r),
            QStringLiteral("[Resumo dos testes — jest] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
                           "- soma › falha (src/soma.test.js:9)"));
  EXPECT_EQ(LeitorResultadoTestes::analisar(r.saida, r.codigo), (ResumoTestes{1, 1, 1, false}));
  // Its report, as lcov itself sums it.
  PRECISA(tem(QStringLiteral("lcov")), "lcov");
  QFile relatorio(QDir(raiz).filePath(QStringLiteral("coverage/lcov.info")));
  ASSERT_TRUE(relatorio.open(QIODevice::ReadOnly));
  const QList<CoberturaArquivo> c = LeitorLcov::analisar(QString::fromUtf8(relatorio.readAll()));
  ASSERT_EQ(c.size(), 1);
  EXPECT_EQ(c[0], (CoberturaArquivo{QStringLiteral("src/soma.js"), 3, 2}));
  const Rodada soma = rodar(QStringLiteral("lcov"), {QStringLiteral("--summary"), relatorio.fileName()});
  EXPECT_TRUE(soma.saida.contains(QStringLiteral("(2 of 3 lines)"))) << soma.saida.toStdString();
  EXPECT_NEAR(*LeitorLcov::percentual(c), 66.67, 0.01);
}

TEST_F(Executor, Vitest) {
  PRECISA(QFileInfo::exists(npm("vitest")), "vitest");
  copiar(QStringLiteral("vitest"));
  const Rodada r = rodar(npm("vitest"), {QStringLiteral("run")});
  EXPECT_EQ(r.codigo, 1) << r.saida.toStdString();
  EXPECT_EQ(resumo(QStringLiteral("npx vitest run"), r),
            QStringLiteral("[Resumo dos testes — vitest] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
                           "- src/soma.test.js > soma > falha (src/soma.test.js:10)"));
}

TEST_F(Executor, GoTest) {
  PRECISA(tem(QStringLiteral("go")), "go");
  copiar(QStringLiteral("go"));
  QProcessEnvironment e = ambienteLimpo();
  e.insert(QStringLiteral("GOCACHE"), pasta.filePath(QStringLiteral("gocache")));
  e.insert(QStringLiteral("GOPATH"), pasta.filePath(QStringLiteral("gopath")));
  e.insert(QStringLiteral("GOFLAGS"), QStringLiteral("-mod=mod"));
  e.insert(QStringLiteral("GOTOOLCHAIN"), QStringLiteral("local"));
  const Rodada r = rodar(QStringLiteral("go"), {QStringLiteral("test"), QStringLiteral("-v"), QStringLiteral("./...")}, e);
  EXPECT_EQ(r.codigo, 1) << r.saida.toStdString();
  EXPECT_EQ(resumo(QStringLiteral("go test -v ./..."), r),
            QStringLiteral("[Resumo dos testes — go test] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
                           "- TestFalha (soma_test.go:13)"));
}

// Debian's rustc writes the panic over three lines with the location at the
// end; a current one (when rustup put it here) names the thread's id.
TEST_F(Executor, CargoTestDasDuasFormas) {
  PRECISA(QFileInfo::exists(QStringLiteral("/usr/bin/cargo")), "cargo");
  QStringList cargos = {QStringLiteral("/usr/bin/cargo")};
  const QString rustup = QDir::home().filePath(QStringLiteral(".cargo/bin/cargo"));
  if (QFileInfo::exists(rustup)) cargos << rustup;
  for (const QString &cargo : cargos) {
    copiar(QStringLiteral("cargo"));
    QProcessEnvironment e = ambienteLimpo();
    e.insert(QStringLiteral("CARGO_HOME"), pasta.filePath(QStringLiteral("cargo-home")));
    e.insert(QStringLiteral("CARGO_TARGET_DIR"), pasta.filePath(QStringLiteral("alvo")));
    // The toolchain beside that cargo, not another on the search path.
    e.insert(QStringLiteral("PATH"), QFileInfo(cargo).absolutePath() + QStringLiteral(":/usr/bin:/bin"));
    QFile::remove(QDir(raiz).filePath(QStringLiteral("Cargo.lock")));
    const Rodada r = rodar(cargo, {QStringLiteral("test"), QStringLiteral("--offline")}, e);
    EXPECT_EQ(r.codigo, 101) << r.saida.toStdString();
    EXPECT_EQ(resumo(QStringLiteral("cargo test"), r),
              QStringLiteral("[Resumo dos testes — cargo test] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
                             "- tests::falha (src/lib.rs:16)"))
        << cargo.toStdString();
    EXPECT_EQ(LeitorResultadoTestes::analisar(r.saida, r.codigo), (ResumoTestes{1, 1, 1, false}));
  }
}

TEST_F(Executor, Phpunit) {
  PRECISA(tem(QStringLiteral("phpunit")), "phpunit");
  copiar(QStringLiteral("phpunit"));
  const Rodada r = rodar(QStringLiteral("phpunit"), {QStringLiteral("tests")});
  EXPECT_EQ(r.codigo, 1) << r.saida.toStdString();
  EXPECT_EQ(resumo(QStringLiteral("vendor/bin/phpunit"), r),
            QStringLiteral("[Resumo dos testes — phpunit] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
                           "- SomaTest::testFalha (tests/SomaTest.php:19)"));
}

// g++ and clang++ on one file with two errors, clang-tidy and ShellCheck:
// the notes under the errors are information, not more errors.
TEST_F(Executor, ProblemasDeCompiladoresELinters) {
  PRECISA(tem(QStringLiteral("clang++")) && tem(QStringLiteral("clang-tidy")) && tem(QStringLiteral("shellcheck")),
          "clang, clang-tidy ou shellcheck");
  copiar(QStringLiteral("problemas"));
  const auto resumoDe = [](const QList<ProblemaCodigo> &l) {
    QStringList r;
    for (const ProblemaCodigo &p : l)
      r << QStringLiteral("%1:%2:%3 %4 %5")
               .arg(QFileInfo(p.caminho).fileName())
               .arg(p.linha)
               .arg(p.coluna)
               .arg(p.severidade == SeveridadeProblema::erro ? u"erro" : p.severidade == SeveridadeProblema::aviso ? u"aviso" : u"info")
               .arg(p.codigo);
    return r;
  };
  const QStringList gcc =
      resumoDe(ProblemMatcherVexora::analisar(rodar(QStringLiteral("g++"), {QStringLiteral("-fsyntax-only"), QStringLiteral("dois.cc")}).saida));
  EXPECT_EQ(gcc, QStringList({"dois.cc:6:23 erro ", "dois.cc:7:15 erro ", "dois.cc:3:5 info "}));
  const QList<ProblemaCodigo> clang =
      ProblemMatcherVexora::analisar(rodar(QStringLiteral("clang++"), {QStringLiteral("-fsyntax-only"), QStringLiteral("dois.cc")}).saida);
  int erros = 0;
  for (const ProblemaCodigo &p : clang) erros += p.severidade == SeveridadeProblema::erro;
  EXPECT_EQ(erros, 2) << resumoDe(clang).join(u'\n').toStdString();
  EXPECT_GT(clang.size(), 2);  // the candidates' notes, as information
  EXPECT_EQ(resumoDe(ProblemMatcherVexora::analisar(
                rodar(QStringLiteral("clang-tidy"),
                      {QStringLiteral("aviso.cc"), QStringLiteral("--checks=-*,readability-identifier-length,clang-diagnostic-*"),
                       QStringLiteral("--"), QStringLiteral("-Wall")})
                    .saida)),
            QStringList({"aviso.cc:1:17 aviso readability-identifier-length", "aviso.cc:1:24 aviso readability-identifier-length",
                         "aviso.cc:2:7 aviso clang-diagnostic-unused-variable"}));
  const QList<ProblemaCodigo> sh = ProblemMatcherVexora::analisar(
      rodar(QStringLiteral("shellcheck"), {QStringLiteral("-f"), QStringLiteral("gcc"), QStringLiteral("script.sh")}).saida);
  EXPECT_EQ(resumoDe(sh), QStringList({"script.sh:2:6 info SC2086", "script.sh:3:1 aviso SC2164", "script.sh:3:4 info SC2086"}));
  EXPECT_EQ(sh[1].mensagem, QStringLiteral("Use 'cd ... || exit' or 'cd ... || return' in case cd fails."));
}

// Coverage of a C++ program built with gcc's instrumentation and of a Python
// module under coverage.py, each beside lcov's own sum of the same report.
TEST_F(Executor, CoberturaDoGccEDoCoveragePy) {
  PRECISA(tem(QStringLiteral("lcov")) && tem(QStringLiteral("python3-coverage")), "lcov ou python3-coverage");
  const auto somaDoLcov = [this](const QString &relatorio) {
    const Rodada s = rodar(QStringLiteral("lcov"), {QStringLiteral("--summary"), relatorio});
    static const QRegularExpression linhas(QStringLiteral("lines\\.+: [\\d.]+% \\((\\d+) of (\\d+) lines\\)"));
    const QRegularExpressionMatch m = linhas.match(s.saida);
    return m.hasMatch() ? std::pair(m.captured(1).toLongLong(), m.captured(2).toLongLong()) : std::pair(-1LL, -1LL);
  };
  const auto somaDoLeitor = [](const QString &relatorio) {
    QFile f(relatorio);
    f.open(QIODevice::ReadOnly);
    qint64 cobertas = 0, totais = 0;
    for (const CoberturaArquivo &c : LeitorLcov::analisar(QString::fromUtf8(f.readAll()))) {
      cobertas += c.linhasCobertas;
      totais += c.linhasTotais;
    }
    return std::pair(cobertas, totais);
  };

  copiar(QStringLiteral("problemas"));
  QFile fonte(QDir(raiz).filePath(QStringLiteral("cobre.cc")));
  ASSERT_TRUE(fonte.open(QIODevice::WriteOnly));
  fonte.write("int metade(int n) {\n  if (n > 100)\n    return n / 3;\n  return n / 2;\n}\nint main() { return metade(4) - 2; }\n");
  fonte.close();
  ASSERT_EQ(rodar(QStringLiteral("g++"), {QStringLiteral("--coverage"), QStringLiteral("-O0"), QStringLiteral("cobre.cc"),
                                           QStringLiteral("-o"), QStringLiteral("cobre")}).codigo, 0);
  ASSERT_EQ(rodar(QDir(raiz).filePath(QStringLiteral("cobre")), {}).codigo, 0);
  const QString gcov = QDir(raiz).filePath(QStringLiteral("gcc.info"));
  const Rodada captura = rodar(QStringLiteral("lcov"), {QStringLiteral("--capture"), QStringLiteral("--directory"), raiz,
                                                         QStringLiteral("--output-file"), gcov});
  ASSERT_EQ(captura.codigo, 0) << captura.saida.toStdString();
  EXPECT_EQ(somaDoLeitor(gcov), somaDoLcov(gcov));
  EXPECT_EQ(somaDoLeitor(gcov).first + 1, somaDoLeitor(gcov).second);  // the branch never taken

  copiar(QStringLiteral("pytest"));
  // The project's own files (coverage.py's and lcov's totals part ways on
  // the installed packages').
  ASSERT_EQ(rodar(QStringLiteral("python3-coverage"), {QStringLiteral("run"), QStringLiteral("--source=."), QStringLiteral("-m"), QStringLiteral("pytest"),
                                                        QStringLiteral("-p"), QStringLiteral("no:cacheprovider")}).codigo, 1);
  const QString py = QDir(raiz).filePath(QStringLiteral("py.info"));
  ASSERT_EQ(rodar(QStringLiteral("python3-coverage"), {QStringLiteral("lcov"), QStringLiteral("-o"), py}).codigo, 0);
  EXPECT_EQ(somaDoLeitor(py), somaDoLcov(py));
  EXPECT_GT(somaDoLeitor(py).second, 0);
}
