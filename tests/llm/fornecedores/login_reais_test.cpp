// Signing the real Codex (tools/clis/npm) in and out: its app server opens
// the vendor's https sign-in page and stays for the browser; an API key
// signed in as the browser would finish shows as connected; "codex logout"
// signs it out and no app server is left.
#include "llm/fornecedores/regras_oficiais.h"
#include "llm/llm_exception.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

namespace {

bool vivo(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
// Any process left of the tree it led (npm's launcher starts the native server).
bool arvoreViva(qint64 pid) { return pid > 0 && ::kill(-pid_t(pid), 0) == 0; }

class LoginDeVerdade : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
    if (!QFileInfo(QDir(bin).filePath(QStringLiteral("codex"))).isExecutable() ||
        QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
      GTEST_SKIP() << "Codex não está instalado em tools/clis/npm (scripts/setup)";
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("CODEX_HOME"), home(QStringLiteral(".codex")));
    QDir().mkpath(home(QStringLiteral(".codex")));
    QFile cfg(home(QStringLiteral(".codex/config.toml")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("model_provider = \"falso\"\n\n[model_providers.falso]\nname = \"Falso\"\n"
              "base_url = \"http://127.0.0.1:1/v1\"\nwire_api = \"responses\"\nrequires_openai_auth = true\n");
    cfg.close();
    RuntimeOficial::definirAmbienteDoProcesso(env);
  }
  void TearDown() override {
    RuntimeOficial::_encerrarLoginCodex();
    RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
    ComPastas::TearDown();
  }
  QString bin;
};

} // namespace

TEST_F(LoginDeVerdade, CodexEntraPeloNavegadorESai) {
  ASSERT_FALSE(rodar(RuntimeOficial::estado(QStringLiteral("codex"))).conectado);
  const InicioLoginOficial inicio = rodar(RuntimeOficial::iniciarLogin(QStringLiteral("codex")));
  EXPECT_FALSE(inicio.jaConectado);
  EXPECT_EQ(inicio.mensagem, QStringLiteral("Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar."));
  ASSERT_TRUE(inicio.endereco);
  EXPECT_EQ(inicio.endereco->scheme(), QStringLiteral("https"));
  const qint64 primeiro = RuntimeOficial::pidDoLoginCodex();
  ASSERT_TRUE(vivo(primeiro));

  // A second start while the first waits: the first tree goes.
  const InicioLoginOficial outro = rodar(RuntimeOficial::iniciarLogin(QStringLiteral("codex")));
  ASSERT_TRUE(outro.endereco);
  const qint64 segundo = RuntimeOficial::pidDoLoginCodex();
  EXPECT_NE(segundo, primeiro);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !arvoreViva(primeiro); }, 5000));

  // Signed in with a key, as the browser would have finished.
  QProcess login;
  login.setProcessEnvironment(RuntimeOficial::ambienteDoProcesso());
  login.start(QDir(bin).filePath(QStringLiteral("codex")), {QStringLiteral("login"), QStringLiteral("--with-api-key")});
  login.write("sk-teste\n");
  login.closeWriteChannel();
  ASSERT_TRUE(login.waitForFinished(30000));
  ASSERT_EQ(login.exitCode(), 0) << login.readAll().toStdString();
  const EstadoRuntimeOficial conectado = rodar(RuntimeOficial::estado(QStringLiteral("codex")));
  EXPECT_TRUE(conectado.conectado) << conectado.detalhe.toStdString();
  const InicioLoginOficial ja = rodar(RuntimeOficial::iniciarLogin(QStringLiteral("codex")));
  EXPECT_TRUE(ja.jaConectado);

  const ResultadoLogoutRuntime saida = rodar(RuntimeOficial::desconectar(QStringLiteral("codex")));
  EXPECT_TRUE(saida.desconectado);
  EXPECT_EQ(saida.mensagem, QStringLiteral("Conta desconectada do cliente oficial neste computador."));
  EXPECT_EQ(RuntimeOficial::pidDoLoginCodex(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !arvoreViva(segundo); }, 5000));
  EXPECT_FALSE(rodar(RuntimeOficial::estado(QStringLiteral("codex"))).conectado);
}
