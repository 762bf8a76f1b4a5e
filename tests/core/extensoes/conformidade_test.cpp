#include "mcp_teste.h"

#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

// The conformance suite's client scenarios against a driver built from this
// client. Its servers listen on every interface, so it runs in a network
// namespace of its own with only the loopback up (root, as CI runs).
TEST(ConformidadeMcp, CenariosDeClienteInitializeEToolsCall) {
  if (!temNode()) GTEST_SKIP() << "node ausente: rode scripts/setup para a suíte de conformidade";
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
    GTEST_SKIP() << "a suíte de conformidade roda num espaço de rede próprio (unshare -n, como root)";
  const QString suite = QDir(pastaNpmMcp()).filePath(QStringLiteral("node_modules/@modelcontextprotocol/conformance/dist/index.js"));
  const QString driver = aoLadoDoTeste(VEXORA_MCP_CONFORMIDADE);
  ASSERT_TRUE(QFileInfo::exists(driver)) << driver.toStdString();
  for (const char *cenario : {"initialize", "tools_call"}) {
    QTemporaryDir pasta;
    QProcess p;
    p.setWorkingDirectory(pasta.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("ip link set lo up && exec node \"$0\" client --command \"$1\" --scenario \"$2\""), suite,
             driver, QString::fromUtf8(cenario)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 120000)) << cenario;
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("OVERALL: PASSED"))) << saida.toStdString();
    EXPECT_GE(saida.count(QStringLiteral("SUCCESS")), 1) << cenario;
    EXPECT_FALSE(saida.contains(QStringLiteral("FAILURE")) || saida.contains(QStringLiteral("WARNING"))) << saida.toStdString();
  }
}
