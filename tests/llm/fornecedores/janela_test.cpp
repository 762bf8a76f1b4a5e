// Gemini CLI and Qwen Code sign in inside their own screens: a terminal
// window (xterm here) running the tool opens on the display, found there by
// xdotool; Qwen's carries its profile's folders. Copilot signs out there too.
#include "ferramentas.h"
#include "llm/llm_exception.h"
#include "support/rodar.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

namespace {

class JanelaDoCliente : public ComFerramentas {
protected:
  void SetUp() override {
    ComFerramentas::SetUp();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      GTEST_SKIP() << "Xvfb, xterm ou xdotool ausente (scripts/setup)";
    // A display of our own: Xvfb picks a free number and says it.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.canReadLine() || xvfb.state() == QProcess::NotRunning; }, 10000));
    display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed());
    ASSERT_GT(display.size(), 1);
    QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
    env.insert(QStringLiteral("DISPLAY"), display);
    RuntimeOficial::definirAmbienteDoProcesso(env);
  }
  void TearDown() override {
    // Only the windows of our own display, then the display.
    for (qint64 pid : janelas)
      if (pid > 0) ::kill(pid_t(pid), SIGKILL);
    if (xvfb.state() != QProcess::NotRunning) {
      xvfb.kill();
      xvfb.waitForFinished(5000);
    }
    ComFerramentas::TearDown();
  }
  // The window of the program's name on our display, its process id; 0 when none.
  qint64 janelaDe(const QString &nome) {
    qint64 pid = 0;
    QTest::qWaitFor([&] {
      QProcess x;
      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
      e.insert(QStringLiteral("DISPLAY"), display);
      x.setProcessEnvironment(e);
      x.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), nome, QStringLiteral("getwindowpid")});
      x.waitForFinished(5000);
      pid = x.readAllStandardOutput().trimmed().split('\n').value(0).toLongLong();
      return pid > 0;
    }, 30000);  // a terminal starting on a loaded machine
    if (pid > 0) janelas << pid;
    return pid;
  }

  QProcess xvfb;
  QString display;
  QList<qint64> janelas;
};

} // namespace

TEST_F(JanelaDoCliente, GeminiEQwenEntramNaJanela) {
  roteiro({{"gemini", {{"nunca_termina", true}}}, {"qwen", {{"nunca_termina", true}, {"ler_entrada", false}}}});
  const InicioLoginOficial g = rodar(RuntimeOficial::iniciarLogin(QStringLiteral("gemini")));
  EXPECT_EQ(g.mensagem, QStringLiteral("O Gemini oficial foi aberto. Escolha “Sign in with Google”; ao concluir, volte e toque em Testar."));
  EXPECT_GT(janelaDe(QStringLiteral("gemini")), 0);

  const InicioLoginOficial q = rodar(RuntimeOficial::iniciarLogin(QStringLiteral("qwen-zai")));
  EXPECT_TRUE(q.mensagem.startsWith(QStringLiteral("O Qwen Code foi aberto neste perfil Z.ai.")));
  EXPECT_GT(janelaDe(QStringLiteral("qwen")), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const Json &r : registros())
      if (r.contains("qwen_home") && r["qwen_home"].is_string()) return true;
    return false;
  }, 10000));
  bool pastaDoPerfil = false;
  for (const Json &r : registros())
    if (r.contains("qwen_home") && r["qwen_home"].is_string())
      pastaDoPerfil |= QString::fromStdString(r["qwen_home"].get<std::string>()) == suporte(QStringLiteral("runtimes/qwen-zai/home"));
  EXPECT_TRUE(pastaDoPerfil);

  // Copilot CLI has no sign-out command: its window, and the sentence.
  roteiro({{"copilot", {{"nunca_termina", true}}}});
  const ResultadoLogoutRuntime c = rodar(RuntimeOficial::desconectar(QStringLiteral("copilot")));
  EXPECT_FALSE(c.desconectado);
  EXPECT_EQ(c.mensagem, QStringLiteral("O Copilot oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Vexora."));
  EXPECT_GT(janelaDe(QStringLiteral("copilot")), 0);
}

TEST_F(JanelaDoCliente, SemTerminalDizPorque) {
  QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
  env.insert(QStringLiteral("PATH"), bin());
  RuntimeOficial::definirAmbienteDoProcesso(env);
  try {
    rodar(RuntimeOficial::iniciarLogin(QStringLiteral("gemini")));
    ADD_FAILURE();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("Não consegui abrir uma janela de terminal neste computador."));
  }
}
