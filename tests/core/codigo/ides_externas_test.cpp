// The external editors: which are found, in what order, and what each is
// started with, over real executables in a fresh folder.
#include "core/codigo/ides_externas.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Adds fake editors to the folder fixture. Detection looks at the disk, so the test needs files
// that exist and can be executed, not just path strings.
class IdesExternas : public ComPastas {
protected:
  QString executavel(const QString &nome) {
    const QString c = QDir(temporaria(QStringLiteral("bin"))).filePath(nome);
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // A file created through QFile carries no execute bit, so it is set by hand; the script has
    // only a shebang line and nothing here runs it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return c;
  }
};

} // namespace

// The last field picks the argument style: true gives --reuse-window, the folder and --goto with
// the file, false gives the folder and then the file. A file of blanks counts as no file, yet the
// leading space of " /p/app/x.c" is kept because it belongs to the name.
TEST(IdeExterna, ArgumentosPorFamilia) {
  const IdeExterna vs{QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), QStringLiteral("/x/code"), true};
  const IdeExterna sublime{QStringLiteral("sublime"), QStringLiteral("Sublime Text"), QStringLiteral("/x/subl"), false};
  const QString pasta = QStringLiteral("/p/app");
  struct Caso {
    const IdeExterna &ide;
    std::optional<QString> arquivo;
    QStringList esperado;
  } casos[] = {
      {vs, QStringLiteral("/p/app/a b.py"), {"--reuse-window", pasta, "--goto", "/p/app/a b.py"}},
      {vs, std::nullopt, {"--reuse-window", pasta}},
      {vs, QStringLiteral("   "), {"--reuse-window", pasta}},
      {sublime, QStringLiteral(" /p/app/x.c"), {pasta, " /p/app/x.c"}},
      {sublime, std::nullopt, {pasta}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(c.ide.argumentosPara(c.arquivo, pasta), c.esperado) << c.ide.id.toStdString();
}

TEST_F(IdesExternas, AchaNaOrdemDaTabelaUmaVezPorIdEIgnoraOQueNaoHa) {
  const QString code = executavel(QStringLiteral("code"));
  const QString subl = executavel(QStringLiteral("subl"));
  qputenv("VEXORA_PASTA_DE_TESTE", QFileInfo(code).absolutePath().toLocal8Bit());
  qunsetenv("VEXORA_NAO_DEFINIDA");
  // Row by row: a path built from a variable, an editor with no usable path, a second candidate
  // taken after a missing first one, and a repeated id. The last row points at an executable that
  // exists, so only the id rule can drop it.
  const QList<CandidatoDeIde> tabela{
      {QStringLiteral("sublime"), QStringLiteral("Sublime Text"), {QStringLiteral("%VEXORA_PASTA_DE_TESTE%/subl")}, false},
      {QStringLiteral("cursor"), QStringLiteral("Cursor"), {QStringLiteral("%VEXORA_NAO_DEFINIDA%"), QStringLiteral("/nao/ha/cursor")}, true},
      {QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), {QStringLiteral("/nao/ha/code"), code}, true},
      {QStringLiteral("vscode"), QStringLiteral("Outro"), {subl}, true},
  };
  const QList<IdeExterna> achados = IdeExternas::detectarEm(tabela);
  ASSERT_EQ(achados.size(), 2);
  EXPECT_EQ(achados[0].id, QStringLiteral("sublime"));
  EXPECT_EQ(achados[0].executavel, subl);
  EXPECT_EQ(achados[1].id, QStringLiteral("vscode"));
  EXPECT_EQ(achados[1].nome, QStringLiteral("Visual Studio Code"));
  EXPECT_EQ(achados[1].executavel, code);
  // An undefined variable expands to nothing, while the lone trailing percent sign stays as text.
  EXPECT_EQ(IdeExternas::_expandirAmbiente(QStringLiteral("%VEXORA_NAO_DEFINIDA%/a%")), QStringLiteral("/a%"));

  // A bare name is looked up on the search path.
  const QByteArray path = qgetenv("PATH");
  // PATH is replaced, not extended, so a codium installed on the machine cannot be found ahead of
  // the fake code.
  qputenv("PATH", QFileInfo(code).absolutePath().toLocal8Bit());
  EXPECT_EQ(IdeExternas::_resolver({QStringLiteral("codium"), QStringLiteral("code")}), std::optional<QString>(code));
  qputenv("PATH", path);
  qunsetenv("VEXORA_PASTA_DE_TESTE");

  // An editor removed since it was found says why it did not start.
  const IdeExterna sumido{QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), QStringLiteral("/nao/ha/code"), true};
  const std::optional<QString> falha = sumido.abrir(std::nullopt, temporaria());
  // A filled optional is the failure text; abrir reports the problem by return value and does not
  // throw.
  ASSERT_TRUE(falha);
  EXPECT_FALSE(falha->isEmpty());
}
