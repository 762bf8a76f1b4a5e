/*
 * Runs real language servers on tiny projects and checks which one answers and what it reports.
 * The fixture replaces the static function with which Lsp finds executables, so a test can hide a
 * server by name and force the next choice, or leave none. Each test writes its files under a
 * folder of its own, then asks the shared Lsp instance for diagnostics or symbols.
 */
#include "core/codigo/achar_executavel.h"
#include "core/codigo/lsp.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "apoio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The npm servers pinned beside the stand-in come first, then the search
// path; `escondidos` are not installed.
class ServidoresNpm : public ::testing::Test {
protected:
  void SetUp() override {
    antes = Lsp::acharExecutavel;
    raiz = caminhoCanonico(pasta.path());
    // The list of hidden names is read at each search, so a test may fill it after SetUp. The
    // function captures the fixture, so it must not stay installed once the fixture is gone.
    Lsp::acharExecutavel = [this](const QString &nome) -> std::optional<QString> {
      if (escondidos.contains(nome)) return std::nullopt;
      const QFileInfo npm(aoLadoDoTeste(VEXORA_NPM_LSP) + QLatin1Char('/') + nome);
      if (npm.isExecutable()) return npm.absoluteFilePath();
      return _acharNoPath(nome);
    };
  }
  // Without this, later tests would call a function that points to a destroyed fixture.
  void TearDown() override { Lsp::acharExecutavel = antes; }
  QTemporaryDir pasta;
  QString raiz;
  QStringList escondidos;
  std::function<std::optional<QString>(const QString &)> antes;
};

QString mensagens(const Json &diagnosticos) {
  QStringList l;
  for (const Json &d : diagnosticos) l << json::str(d, "message");
  return l.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(ServidoresNpm, PyrightDaOsErrosDeVerdade) {
  escrever(raiz + QStringLiteral("/a.py"), "x: int = \"texto\"\nprint(nao_definido)\n");
  const ResultadoLsp r = rodar(Lsp::instance().diagnosticar(QStringLiteral("a.py"), raiz));
  EXPECT_EQ(r.servidor, QStringLiteral("pyright-langserver"));
  EXPECT_TRUE(mensagens(r.dados).contains(QStringLiteral("nao_definido"))) << r.dados.dump();
}

TEST_F(ServidoresNpm, SemPyrightOPylspAtende) {
  escondidos = {QStringLiteral("pyright-langserver")};
  escrever(raiz + QStringLiteral("/a.py"), "import os\n");
  const ResultadoLsp r = rodar(Lsp::instance().diagnosticar(QStringLiteral("a.py"), raiz));
  EXPECT_EQ(r.servidor, QStringLiteral("pylsp"));
  // Only the shape is checked here; the name of the server is what proves the fallback.
  EXPECT_TRUE(r.dados.is_array()) << r.dados.dump();
}

TEST_F(ServidoresNpm, TypescriptDaOsErrosDepoisDaListaVazia) {
  escrever(raiz + QStringLiteral("/a.ts"), "const x: number = \"texto\";\nnaoExiste();\nexport {};\n");
  const ResultadoLsp r = rodar(Lsp::instance().diagnosticar(QStringLiteral("a.ts"), raiz));
  EXPECT_EQ(r.servidor, QStringLiteral("typescript-language-server"));
  const QString m = mensagens(r.dados);
  // Both errors must be present, so an empty list of diagnostics is not enough to pass.
  EXPECT_TRUE(m.contains(QStringLiteral("naoExiste")) && m.contains(QStringLiteral("number"))) << r.dados.dump();
}

// A project's node_modules may carry a "TypeScript" of its own, which the
// server would prefer and run: it runs the one installed beside it.
TEST_F(ServidoresNpm, OTypescriptDoProjetoNaoRoda) {
  // The marker lies beside the project and not in it, and takes the folder's unique name so that
  // parallel runs do not share it.
  const QString marca = raiz + QStringLiteral("/../marca-do-tsserver-") + QFileInfo(raiz).fileName();
  escrever(raiz + QStringLiteral("/node_modules/typescript/package.json"), R"({"name":"typescript","version":"5.4.0"})");
  // If this script ran, it would leave the marker behind. The path is written as a JSON string,
  // which JavaScript reads as a literal with its quotes and backslashes intact.
  escrever(raiz + QStringLiteral("/node_modules/typescript/lib/tsserver.js"),
           "require('fs').writeFileSync(" + QByteArray::fromStdString(Json(marca.toStdString()).dump()) +
               ", 'rodou');\n");
  escrever(raiz + QStringLiteral("/a.ts"), "const x: number = \"texto\";\nexport {};\n");
  const ResultadoLsp r = rodar(Lsp::instance().diagnosticar(QStringLiteral("a.ts"), raiz));
  EXPECT_EQ(r.servidor, QStringLiteral("typescript-language-server"));
  EXPECT_TRUE(mensagens(r.dados).contains(QStringLiteral("number"))) << r.dados.dump();
  EXPECT_FALSE(QFileInfo::exists(marca));
  // The marker is outside the temporary folder, so the fixture would not remove it.
  QFile::remove(marca);
}

TEST_F(ServidoresNpm, SemNenhumServidorAFraseListaAsDicas) {
  escondidos = {QStringLiteral("pyright-langserver"), QStringLiteral("pylsp")};
  escrever(raiz + QStringLiteral("/a.py"), "x = 1\n");
  try {
    rodar(Lsp::instance().simbolos(QStringLiteral("a.py"), raiz));
    // Reached only if no exception came, in which case the test must fail.
    FAIL();
  } catch (const ErroDeEstadoLsp &e) {
    EXPECT_EQ(e.texto(), Lsp::mensagemIndisponivel(QStringLiteral("a.py")));
    EXPECT_TRUE(e.texto().contains(QStringLiteral("pylsp: pip install python-lsp-server")));
  }
}
