// The external editors: the Windows table and its %VAR% expansion as text,
// and here, stand-in editors named code and subl on the search path that
// record the arguments they are started with.

#include "core/projetos/falhas.h"
#include "core/projetos/ide_externa.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests editor detection and launching at two levels. The Windows table is checked with lookups
// for variables, files and the search path answered from maps and lists, so it needs no Windows
// machine. The launch is checked for real, with small shell scripts standing in for editors at the
// front of PATH, whose recorded arguments are read back after each start.
std::function<std::optional<QString>(QString)> variaveis(QMap<QString, QString> m) {
  return [m](QString n) -> std::optional<QString> {
    // An unset variable is reported as no value, while one set to nothing gives an empty string;
    // expansion turns both into empty text.
    if (!m.contains(n)) return std::nullopt;
    return m.value(n);
  };
}

TEST(IdeExternas, ExpansaoDasVariaveis) {
  const auto v = variaveis({{QStringLiteral("LOCALAPPDATA"), QStringLiteral("C:\\Users\\ana\\AppData\\Local")},
                            {QStringLiteral("ProgramFiles(x86)"), QStringLiteral("C:\\Program Files (x86)")},
                            {QStringLiteral("VAZIA"), QString()}});
  // In "50% de %LOCALAPPDATA" the name is " de ", which is not set, so it vanishes with its two
  // signs and "50LOCALAPPDATA" remains. A single sign has no partner and "%%" has no name inside,
  // so both stay as written.
  const QList<std::pair<const char *, const char *>> casos = {
      {"%LOCALAPPDATA%\\Programs\\x.exe", "C:\\Users\\ana\\AppData\\Local\\Programs\\x.exe"},
      {"%ProgramFiles(x86)%\\a", "C:\\Program Files (x86)\\a"},
      {"%NAO_HA%\\a", "\\a"},
      {"%VAZIA%", ""},
      // The pattern takes the text between any two signs as a name.
      {"50% de %LOCALAPPDATA", "50LOCALAPPDATA"},
      {"sem sinal de fim %LOCALAPPDATA", "sem sinal de fim %LOCALAPPDATA"},
      {"%%", "%%"},
      {"code.exe", "code.exe"},
  };
  for (const auto &[t, e] : casos) EXPECT_EQ(IdeExternas::_expandirAmbiente(QString::fromUtf8(t), v), QString::fromUtf8(e)) << t;
}

// The Windows table with an answered environment: which locations are
// looked at, and what is found.
TEST(IdeExternas, TabelaDoWindows) {
  struct Caso {
    const char *nome;
    QMap<QString, QString> ambiente;
    QStringList existentes;
    QMap<QString, QString> noPath;
    QStringList ids;
    QStringList executaveis;
  };
  const QString local = QStringLiteral("C:\\Users\\ana\\AppData\\Local");
  const QString pf = QStringLiteral("C:\\Program Files");
  // When VS Code exists both for the user and for the machine, the user's copy is the one
  // reported, once. Sublime Text is also found in its version 3 folder. The expected lists are in
  // order, so the order of the results matters too.
  const QList<Caso> casos = {
      {"nada instalado", {{"LOCALAPPDATA", local}, {"ProgramFiles", pf}}, {}, {}, {}, {}},
      {"VS Code só do usuário",
       {{"LOCALAPPDATA", local}, {"ProgramFiles", pf}},
       {local + "\\Programs\\Microsoft VS Code\\Code.exe", pf + "\\Microsoft VS Code\\Code.exe"},
       {},
       {"vscode"},
       {local + "\\Programs\\Microsoft VS Code\\Code.exe"}},
      {"VS Code da máquina e Sublime 3",
       {{"LOCALAPPDATA", local}, {"ProgramFiles", pf}},
       {pf + "\\Microsoft VS Code\\Code.exe", pf + "\\Sublime Text 3\\sublime_text.exe"},
       {},
       {"vscode", "sublime"},
       {pf + "\\Microsoft VS Code\\Code.exe", pf + "\\Sublime Text 3\\sublime_text.exe"}},
      // Unset, the variable leaves a path that begins with "\": absolute,
      // looked for on the current drive.
      {"sem LOCALAPPDATA", {}, {"\\Programs\\cursor\\Cursor.exe"}, {}, {"cursor"}, {"\\Programs\\cursor\\Cursor.exe"}},
      {"só no search path",
       {},
       {},
       {{"VSCodium.exe", "D:\\bin\\VSCodium.exe"}},
       {"vscodium"},
       {"D:\\bin\\VSCodium.exe"}},
  };
  for (const Caso &c : casos) {
    AmbienteDasIdes a;
    a.variavel = variaveis(c.ambiente);
    // Collects every name sent to the search path. The lambdas hold references to locals of this
    // loop, which is sound because rodar finishes the detection before they go out of scope.
    QStringList perguntados;
    a.existe = [&](QString p) { return c.existentes.contains(p); };
    a.noPath = [&](QString n) -> QCoro::Task<std::optional<QString>> {
      perguntados << n;
      if (!c.noPath.contains(n)) co_return std::nullopt;
      co_return c.noPath.value(n);
    };
    const QList<IdeExterna> r = rodar(IdeExternas::detectar(IdeExternas::candidatosDoWindows(), a));
    QStringList ids, exes;
    for (const IdeExterna &i : r) {
      ids << i.id;
      exes << i.executavel;
    }
    EXPECT_EQ(ids, c.ids) << c.nome;
    EXPECT_EQ(exes, c.executaveis) << c.nome;
    // Only the names without a folder reach the search path.
    for (const QString &n : perguntados) EXPECT_FALSE(n.contains(QLatin1Char('\\'))) << c.nome;
  }
}

TEST(IdeExternas, Argumentos) {
  // The last field selects the argument style: true adds --reuse-window and puts --goto before the
  // file, false passes the bare paths.
  const IdeExterna code{QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), QStringLiteral("code"), true};
  const IdeExterna subl{QStringLiteral("sublime"), QStringLiteral("Sublime Text"), QStringLiteral("subl"), false};
  const QString p = QStringLiteral("/p");
  EXPECT_EQ(code.argumentosPara(std::nullopt, p), (QStringList{"--reuse-window", "/p"}));
  EXPECT_EQ(code.argumentosPara(QStringLiteral("   "), p), (QStringList{"--reuse-window", "/p"}));
  // Blanks alone count as no file, but a real name keeps its leading space, since that can be part
  // of a file name.
  EXPECT_EQ(code.argumentosPara(QStringLiteral(" a.py"), p), (QStringList{"--reuse-window", "/p", "--goto", " a.py"}));
  EXPECT_EQ(subl.argumentosPara(QStringLiteral("a.py"), p), (QStringList{"/p", "a.py"}));
  EXPECT_EQ(subl.argumentosPara(std::nullopt, p), (QStringList{"/p"}));
}

class EditoresNoPath : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    bin = raiz.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    for (const char *n : {"code", "subl"}) {
      const QString c = bin + QLatin1Char('/') + QString::fromUtf8(n);
      QFile f(c);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // Each argument ended by NUL, written whole at once.
      f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
      // The script must be closed before it is run: Linux refuses to execute a file still open for
      // writing.
      f.close();
      f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    path = qgetenv("PATH");
    // The old PATH is kept behind the new folder because the scripts themselves need mv from it.
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
  }
  void TearDown() override {
    qputenv("PATH", path);
    ComPastas::TearDown();
  }
  QStringList argumentos(const char *editor) {
    const QString c = bin + QLatin1Char('/') + QString::fromUtf8(editor) + QStringLiteral(".args");
    // The script runs in its own process, so its output may come later than the call that started
    // it. The rename makes the .args file appear complete, so its existence is enough to go on.
    // "(nada)" marks an editor that recorded nothing in 20 seconds.
    if (!QTest::qWaitFor([&] { return QFile::exists(c); }, 20000)) return {QStringLiteral("(nada)")};
    QFile f(c);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList r;
    for (const QByteArray &a : f.readAll().split('\0')) r << QString::fromUtf8(a);
    // Every argument ends in NUL, so splitting leaves one empty piece after the last: "a\0b\0"
    // gives "a", "b" and "".
    r.removeLast();
    return r;
  }
  QString bin;
  QByteArray path;
};

TEST_F(EditoresNoPath, AchaOsInstaladosEAbreComOsArgumentos) {
  const QList<IdeExterna> r = rodar(IdeExternas::detectar());
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0], (IdeExterna{QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), bin + QStringLiteral("/code"), true}));
  EXPECT_EQ(r[1], (IdeExterna{QStringLiteral("sublime"), QStringLiteral("Sublime Text"), bin + QStringLiteral("/subl"), false}));

  // Spaces, both kinds of quotes, $(id) and backticks would be changed by a shell on the way. They
  // come back intact only if each argument is handed over as it is.
  const QString pasta = raiz.path() + QStringLiteral("/meu projeto \"com aspas\" e 'apóstrofo'");
  const QString arquivo = pasta + QStringLiteral("/src/$(id) `x`.py");
  rodar(r[0].abrir(arquivo, pasta));
  EXPECT_EQ(argumentos("code"), (QStringList{"--reuse-window", pasta, "--goto", arquivo}));
  rodar(r[1].abrir(arquivo, pasta));
  EXPECT_EQ(argumentos("subl"), (QStringList{pasta, arquivo}));

  // An editor removed since detection: the start fails with a sentence.
  QFile::remove(bin + QStringLiteral("/subl"));
  // The entry still holds the full path found by detection, so this reaches the start itself and
  // fails there, without a new search.
  EXPECT_THROW(rodar(r[1].abrir(std::nullopt, pasta)), Falha);
}

} // namespace
