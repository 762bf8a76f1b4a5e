/*
 * Checks the rules that decide which project files are mapped and what is read out of them. Ignore
 * rules reach an Ignorador either as bytes through deLinhas or from a folder on disk through
 * Ignorador::criar, and are then queried with ignora, or with deveIgnorar, which adds built-in
 * exclusions. One test asks the real Git the same questions, so git must be installed. The
 * remaining tests are mostly tables of input and expected result for languages, symbols, imports,
 * test paths and project marker files.
 */
#include "core/codigo/regras_do_mapa.h"
#include "apoio.h"
#include "data/base/console.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace regras_do_mapa;

namespace {

// Builds the rules from bytes, with no folder on disk. The .gitignore goes in first and the
// .vexoraignore second, and the order matters because a later match overrides an earlier one.
Ignorador deLinhas(const QByteArray &gitignore, const QByteArray &vexoraignore = {}) {
  Ignorador i;
  i.acrescentar(gitignore, QStringLiteral(".gitignore"));
  i.acrescentar(vexoraignore, QStringLiteral(".vexoraignore"));
  return i;
}

// Runs git inside the folder and returns its exit code. The arguments go as a list with no shell
// between, so paths need no quoting. The wait ends after 20 seconds at most.
int git(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), args);
  p.waitForFinished(20000);
  return p.exitCode();
}

}  // namespace

TEST(RegrasDoMapa, GlobTraduzComoAsRegras) {
  const std::pair<const char *, const char *> casos[] = {
      {"*.log", R"((^|.*/)[^/]*\.log$)"},
      {"/out/", R"(^out(/.*)?$)"},
      {"docs/**/tmp", R"(^docs/.*/tmp$)"},
      {"a?c", R"((^|.*/)a[^/]c$)"},
      {"[Bb]in", R"((^|.*/)\[Bb\]in$)"},
      {"x\\y", R"(^x/y$)"},
      {"f+(1)|{2}^$", R"((^|.*/)f\+\(1\)\|\{2\}\^\$$)"},
  };
  for (const auto &[padrao, esperado] : casos) EXPECT_EQ(glob(QString::fromUtf8(padrao)), QString::fromUtf8(esperado)) << padrao;
}

TEST(RegrasDoMapa, CaminhosIgnoradosSemRegrasDoProjeto) {
  // No rules are added, so each true in the table comes from the built-in exclusions alone.
  const Ignorador nada;
  // File names are compared without regard to case, as "cert.PEM" shows, but folder names are not:
  // "a\build\x.c" is ignored and "src/Build/x.c" is kept. A leading dot is no reason by itself, so
  // .github and .gitignore stay.
  const std::pair<const char *, bool> casos[] = {
      {".env", true},
      {".env.local", true},
      {"a/Credentials.json", true},
      {"my_secret.txt", true},
      {"id_rsa", true},
      {"chaves/id_ed25519", true},
      {"cert.PEM", true},
      {"app.min.js.gz", true},
      {"node_modules/x/index.js", true},
      {".vexora/comandos/a.md", true},
      {"a\\build\\x.c", true},
      {".github/workflows/ci.yml", false},
      {"src/Build/x.c", false},
      {".gitignore", false},
      {"envio.txt", false},
      {"src/main.cpp", false},
  };
  for (const auto &[caminho, ignorado] : casos)
    EXPECT_EQ(deveIgnorar(QString::fromUtf8(caminho), nada), ignorado) << caminho;
}

// Rows whose meaning the rules share with Git, checked against Git itself.
TEST(RegrasDoMapa, IgnoradosComoOGitNasLinhasComuns) {
  // Besides the patterns, this holds a comment, a line ending in CR LF and a blank line. If the
  // carriage return were kept as part of the pattern, src/gerado would not match.
  const QByteArray gitignore = "# comentário\n*.log\n!keep.log\n/out/\ndocs/**/tmp\ntemp?.txt\nsrc/gerado\r\n\n";
  // "temp12.txt" is kept since ? stands for one character. "x/src/gerado" and "a/out/x.txt" are
  // kept since a slash at the start or inside ties the pattern to the root. "a/keep.log" is
  // ignored by *.log and then brought back by the ! line after it.
  const std::pair<const char *, bool> casos[] = {
      {"a/other.log", true},   {"other.log", true},       {"a/keep.log", false},  {"out/x.txt", true},
      {"a/out/x.txt", false},  {"docs/a/b/tmp", true},    {"docs/a/tmp", true},   {"temp1.txt", true},
      {"sub/temp1.txt", true}, {"temp12.txt", false},     {"src/gerado", true},   {"x/src/gerado", false},
      {"src/main.c", false},
  };
  QTemporaryDir repo;
  // check-ignore needs a repository to work in, so one is made first and the test stops if that
  // fails.
  ASSERT_EQ(git(repo.path(), {QStringLiteral("init"), QStringLiteral("-q")}), 0);
  escrever(repo.filePath(QStringLiteral(".gitignore")), gitignore);
  for (const auto &[caminho, _] : casos) escrever(repo.filePath(QString::fromUtf8(caminho)), "x");
  const Ignorador ig = Ignorador::criar(repo.path());
  for (const auto &[caminho, ignorado] : casos) {
    const QString c = QString::fromUtf8(caminho);
    // check-ignore exits with 0 for an ignored path, 1 for one that is not, and 128 on a fatal
    // error. The 128 is ruled out first, or a broken call would pass for "not ignored".
    const int codigo = git(repo.path(), {QStringLiteral("check-ignore"), QStringLiteral("-q"), c});
    ASSERT_NE(codigo, 128) << caminho;
    // The table is held against Git as well as against the rules, so a mistaken row shows up under
    // "git:" and is not blamed on the rules.
    EXPECT_EQ(codigo == 0, ignorado) << "git: " << caminho;
    EXPECT_EQ(deveIgnorar(c, ig), ignorado) << caminho;
  }
}

// Where the rules read otherwise than Git: a folder pattern also names a
// file, brackets are literal, lines are trimmed at both ends, nested ignore
// files are not read.
TEST(RegrasDoMapa, IgnoradosOndeAsRegrasDiferemDoGit) {
  QTemporaryDir raiz;
  escrever(raiz.filePath(QStringLiteral(".gitignore")), "out/\n[Bb]in\n  espaco.txt\n");
  escrever(raiz.filePath(QStringLiteral("sub/.gitignore")), "*.c\n");
  const Ignorador ig = Ignorador::criar(raiz.path());
  // None of these paths is created on disk. The answer comes from the text of the path, so "out"
  // can't be told apart as a file or a folder.
  const std::pair<const char *, bool> casos[] = {
      {"out", true}, {"[Bb]in", true}, {"a/[Bb]in", true}, {"bin", false}, {"Bin", false}, {"sub/x.c", false},
      {"espaco.txt", true},
  };
  for (const auto &[caminho, ignorado] : casos)
    EXPECT_EQ(deveIgnorar(QString::fromUtf8(caminho), ig), ignorado) << caminho;
}

TEST(RegrasDoMapa, UmArquivoDeRegrasQueNaoEUtf8NaoContribui) {
  // The bytes FF FE can't occur in UTF-8. They spoil the whole first text, including the valid
  // *.log line above them, while the second text is judged on its own and still applies.
  const Ignorador ig = deLinhas("*.log\n\xff\xfe\n", "*.tmp\n");
  EXPECT_FALSE(ig.ignora(QStringLiteral("a.log")));
  EXPECT_TRUE(ig.ignora(QStringLiteral("a.tmp")));
}

TEST(RegrasDoMapa, RegrasHostisTemLimite) {
  // The first line forces many ways of splitting a path, which is slow for a backtracking matcher.
  // The second is a single pattern of 5,000 stars. After them come 100,000 ordinary rules, far
  // more than kMaxRegras.
  QByteArray muitas = "**/**/**/**/**/*a*b*c*\n" + QByteArray(5000, '*') + "\n";
  for (int i = 0; i < 100000; ++i) muitas += "p" + QByteArray::number(i) + "/**/*.x\n";
  // Created before the rules are added, so that messages written while adding or matching are
  // caught for the check at the end.
  console::Captura captura;
  const Ignorador ig = deLinhas(muitas);
  EXPECT_EQ(ig.regras.size(), kMaxRegras);
  QString fundo;
  // Sixty folders and a name of 300 letters "a" nearly fit *a*b*c*, but no c follows the b, so a
  // matcher would try many splits before giving up. The false result also shows that the line of
  // stars, which would fit any name, has no effect.
  for (int i = 0; i < 60; ++i) fundo += QStringLiteral("ab/");
  EXPECT_FALSE(ig.ignora(fundo + QString(300, u'a') + QStringLiteral("b.txt")));
  EXPECT_FALSE(captura.linhas().isEmpty());
}

// The looked-up rules decide as their expressions do, last match winning,
// whatever mix of kinds the file holds.
TEST(RegrasDoMapa, RegrasProcuradasDecidemComoAsExpressoes) {
  // The order is what makes this mix telling. "main.rs" is ignored by * and brought back by !*.rs,
  // and "src/main.c" is brought back by !src/. "keep.log" is brought back early but ignored again
  // by the later *, so it ends up ignored.
  const QByteArray regras = "target\n*.log\n/out/\ndocs/tmp\ncache/\n*.d/\n!keep.log\n"
                            "src/**/gen\na?c\n*\n!*.rs\n!src/\n[Bb]in\nx\\y\n.log\n!docs/tmp\n";
  const Ignorador ig = deLinhas(regras);
  // The list also holds an empty path and "a//b.rs" with an empty segment, where a lookup by
  // segment could easily part ways with the expressions.
  const char *caminhos[] = {
      "target", "a/target", "target/x.rs", "a.log", "b/keep.log", "keep.log", "out", "out/a.rs", "a/out/b",
      "docs/tmp", "x/docs/tmp", "cache/a", "a/cache/b", "cache", "x.d/y.rs", "a.d", "src/a/b/gen", "src/gen",
      "abc", "a/axc.rs", "main.rs", "src/main.c", "[Bb]in", "Bin", "x/y", ".log", "z/.log", "", "a//b.rs",
  };
  for (const char *c : caminhos) {
    const QString caminho = QString::fromUtf8(c);
    // The expected answer is worked out the slow way, by trying every rule in order and letting
    // the last match decide, so the rows need no hand-written results. It starts as false because
    // a path that no rule fits is kept.
    bool esperado = false;
    for (const RegraDeIgnorar &r : ig.regras)
      if (r.regex.match(caminho).hasMatch()) esperado = !r.negar;
    EXPECT_EQ(ig.ignora(caminho), esperado) << c;
  }
}

// A long ignore file of plain names and suffixes, as generated projects
// carry, no longer costs every rule for every file.
TEST(RegrasDoMapa, MilharesDeRegrasSimplesNaoPesamNaCaminhada) {
  QByteArray muitas;
  for (int i = 0; i < kMaxRegras / 2; ++i) muitas += "pasta" + QByteArray::number(i) + "/\n*.ext" + QByteArray::number(i) + "\n";
  const Ignorador ig = deLinhas(muitas);
  // Each pass adds one folder rule and one suffix rule, which fills the limit exactly. If any were
  // dropped, the count below would be off for that reason alone.
  ASSERT_EQ(ig.regras.size(), kMaxRegras);
  QElapsedTimer relogio;
  relogio.start();
  int ignorados = 0;
  // No path lies in a listed folder, so the suffix decides, and it is listed when i % 3000 is
  // below 1000. The 20,000 files make six full rounds with 1,000 hits each and a last round of
  // 2,000 files with 1,000 more, 7,000 in all.
  for (int i = 0; i < 20000; ++i)
    if (ig.ignora(QStringLiteral("src/modulo%1/arquivo%2.ext%3").arg(i % 50).arg(i).arg(i % 3000))) ++ignorados;
  // The suffixes .ext0 … .ext999 are the ones listed.
  EXPECT_EQ(ignorados, 7000);
  EXPECT_TRUE(ig.ignora(QStringLiteral("a/pasta7/b.c")));
  // A folder rule must fit a whole segment: pasta7b begins with pasta7 but is another folder.
  EXPECT_FALSE(ig.ignora(QStringLiteral("a/pasta7b/b.c")));
  // Matching 2,000 expressions per file took seconds for these; a lookup
  // per segment and suffix is far below this bound.
  EXPECT_LT(relogio.elapsed(), 3000);
}

TEST(RegrasDoMapa, Linguagens) {
  // Dockerfile is known by its whole name and the others by extension, both without regard to
  // case. An unknown extension gives an empty string, and so does ".md", where nothing stands
  // before the dot.
  const std::pair<const char *, const char *> casos[] = {
      {"Dockerfile", "Dockerfile"}, {"a/dockerfile", "Dockerfile"}, {"notes.txt", ""}, {"x.TSX", "TypeScript"},
      {"x.cjs", "JavaScript"},      {"a.h", "C"},                   {"a.hpp", "C++"},  {"a.kts", "Kotlin"},
      {"a.cs", "C#"},               {".md", ""},                    {"a.yml", "YAML"}, {"a.ps1", "PowerShell"},
  };
  for (const auto &[caminho, l] : casos) EXPECT_EQ(linguagem(QString::fromUtf8(caminho)), QString::fromUtf8(l)) << caminho;
}

TEST(RegrasDoMapa, Simbolos) {
  const std::pair<const char *, QStringList> casos[] = {
      {"\n\nclass Pedido {", {QStringLiteral("class Pedido · linha 1")}},
      {"\n// x\nclass Pedido {", {QStringLiteral("class Pedido · linha 3")}},
      {"// x\n\nclass Pedido {", {QStringLiteral("class Pedido · linha 2")}},
      {"export const soma = (a, b) => a + b", {QStringLiteral("função soma · linha 1")}},
      {"def f():\n  pass\nclass A:", {QStringLiteral("class A · linha 3"), QStringLiteral("def f · linha 1")}},
      {"export async function carregar() {}", {QStringLiteral("function carregar · linha 1")}},
  };
  for (const auto &[texto, esperado] : casos)
    EXPECT_EQ(simbolos(QString::fromUtf8(texto), QStringLiteral("Dart")), esperado) << texto;
  EXPECT_TRUE(simbolos(QStringLiteral("class A {}"), QString()).isEmpty());
  EXPECT_TRUE(simbolos(QStringLiteral("class A {}"), QStringLiteral("Markdown")).isEmpty());
  QString cinquenta;
  for (int i = 0; i < 50; ++i) cinquenta += QStringLiteral("class C%1 {}\n").arg(i);
  cinquenta += QStringLiteral("function f() {}\n");
  const QStringList s = simbolos(cinquenta, QStringLiteral("JavaScript"));
  ASSERT_EQ(s.size(), 40);
  EXPECT_EQ(s.last(), QStringLiteral("class C39 · linha 40"));
}

TEST(RegrasDoMapa, Importacoes) {
  EXPECT_EQ(importacoes(QStringLiteral("import 'package:a/a.dart';\nexport \"b.dart\";"), QStringLiteral("Dart")),
            (QStringList{QStringLiteral("package:a/a.dart"), QStringLiteral("b.dart")}));
  // The result is not in source order: names after "from" and in require come first, and the bare
  // import of ./x.css comes last although it is on the first line.
  EXPECT_EQ(importacoes(QStringLiteral("import './x.css'\nimport y from 'y'\nconst z = require( \"z\")"),
                        QStringLiteral("TypeScript")),
            (QStringList{QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("./x.css")}));
  // a.b is imported twice and listed once.
  EXPECT_EQ(importacoes(QStringLiteral("from a.b import c\nimport os\nimport a.b"), QStringLiteral("Python")),
            (QStringList{QStringLiteral("a.b"), QStringLiteral("os")}));
  EXPECT_EQ(importacoes(QStringLiteral("require_once('x.php'); include \"y.php\";"), QStringLiteral("PHP")),
            (QStringList{QStringLiteral("x.php"), QStringLiteral("y.php")}));
  // 100 quoted names go in and 80 come out, which is the limit of the list.
  QString go;
  for (int i = 0; i < 100; ++i) go += QStringLiteral("\"m%1\"\n").arg(i);
  EXPECT_EQ(importacoes(go, QStringLiteral("Go")).size(), 80);
  EXPECT_TRUE(importacoes(QStringLiteral("#include \"a.h\""), QStringLiteral("C")).isEmpty());
}

TEST(RegrasDoMapa, CaminhosDeTeste) {
  // A folder counts when its whole name is test or tests, so "contest" and "testing" do not. Case
  // and backslashes make no difference, as "SRC\Tests\x.cs" shows.
  const std::pair<const char *, bool> casos[] = {
      {"tests/test_api.py", true}, {"src/test/x.py", true}, {"lib/a_test.dart", true}, {"web/a.spec.ts", true},
      {"src/testing/x.py", false}, {"SRC\\Tests\\x.cs", true}, {"a.test.js", true},  {"contest/x.py", false},
  };
  for (const auto &[caminho, teste] : casos) EXPECT_EQ(ehTeste(QString::fromUtf8(caminho)), teste) << caminho;
}

TEST(RegrasDoMapa, Marcadores) {
  struct Caso {
    const char *nome;
    const char *texto;
    QStringList comandos;
    QStringList deps;
  };
  // In the first row the flutter entry selects the flutter commands and is itself left out of the
  // dependencies, and "fundo" is skipped for being nested deeper. In package.json the test script
  // comes before build although the file has them the other way round. Scripts given as a list
  // yield no commands but leave the dependencies readable, and a file whose root is a list yields
  // nothing.
  const Caso casos[] = {
      {"pubspec.yaml",
       "name: app\ndependencies:\n  flutter:\n    sdk: flutter\n  http: ^1.0\n    fundo: 1\ndev_dependencies:\n  "
       "lints: any\nflutter:\n  uses-material-design: true\n",
       {QStringLiteral("flutter analyze"), QStringLiteral("flutter test")},
       {QStringLiteral("http"), QStringLiteral("lints")}},
      {"pubspec.yaml", "dependencies:\n  path: any\n", {QStringLiteral("dart analyze"), QStringLiteral("dart test")},
       {QStringLiteral("path")}},
      {"package.json", R"({"scripts":{"build":"b","test":"t"},"dependencies":{"react":"1"}})",
       {QStringLiteral("npm run test"), QStringLiteral("npm run build")}, {QStringLiteral("react")}},
      {"package.json", R"({"dependencies":{"a":"1"},"scripts":["test"]})", {}, {QStringLiteral("a")}},
      {"package.json", R"(["não é objeto"])", {}, {}},
      {"pyproject.toml", "[project]\nname = \"x\"\n# c\nrequests>=2\n", {QStringLiteral("python -m pytest")},
       {QStringLiteral("name"), QStringLiteral("requests")}},
      {"Cargo.toml", "", {QStringLiteral("cargo check"), QStringLiteral("cargo test")}, {}},
      {"build.gradle.kts", "", {QStringLiteral("./gradlew test")}, {}},
      {"Makefile", "test:\n", {}, {}},
  };
  for (const Caso &c : casos) {
    // Fresh lists for each row, since lerMarcador fills them through its parameters and results
    // from an earlier row would otherwise mix in.
    QStringList comandos, deps;
    lerMarcador(QString::fromUtf8(c.nome), QString::fromUtf8(c.texto), comandos, deps);
    EXPECT_EQ(comandos, c.comandos) << c.nome << c.texto;
    EXPECT_EQ(deps, c.deps) << c.nome << c.texto;
  }
}
