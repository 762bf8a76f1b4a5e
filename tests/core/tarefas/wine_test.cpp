// The Windows wrapper "run.cmd" run by wine's cmd: the command's output is
// appended to "output.log" and the exit status lands through the move.
// Wine 8's cmd reports 1 after `call` of a batch whatever its code, so only
// zero against non-zero is asserted.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/tarefas/isolamento_tarefa.h"

namespace {

QString emWindows(const QString &caminho) { return QStringLiteral("Z:") + QDir::toNativeSeparators(caminho); }

QByteArray ler(const QString &c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the wrapper over a command text; the exit.code text and the log.
std::pair<QByteArray, QByteArray> rodarNoWine(const QString &pasta, const QByteArray &comando) {
  QFile c(pasta + QStringLiteral("/command.cmd"));
  EXPECT_TRUE(c.open(QIODevice::WriteOnly));
  c.write(comando);
  c.close();
  const QString log = pasta + QStringLiteral("/output.log"), rc = pasta + QStringLiteral("/exit.code");
  QFile::remove(rc);
  QFile r(pasta + QStringLiteral("/run.cmd"));
  EXPECT_TRUE(r.open(QIODevice::WriteOnly));
  r.write(scriptRunCmd(emWindows(pasta + QStringLiteral("/command.cmd")), emWindows(log), emWindows(rc)).toUtf8());
  r.close();
  QProcess p;
  p.setWorkingDirectory(pasta);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/d"), QStringLiteral("/s"), QStringLiteral("/c"),
                                   QStringLiteral("run.cmd")});
  EXPECT_TRUE(p.waitForFinished(240000));
  return {ler(rc), ler(log)};
}

} // namespace

TEST(RunCmdNoWine, AcrescentaASaidaEMoveOCodigo) {
  if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty()) GTEST_SKIP() << "wine is not installed";
  QTemporaryDir d;
  const auto [zero, log1] = rodarNoWine(d.path(), "@echo primeira\r\n@exit /b 0\r\n");
  EXPECT_EQ(zero.trimmed(), QByteArray("0"));
  EXPECT_TRUE(zero.endsWith("\r\n"));
  const auto [tres, log2] = rodarNoWine(d.path(), "@echo segunda\r\n@exit /b 3\r\n");
  EXPECT_FALSE(tres.trimmed().isEmpty());
  EXPECT_NE(tres.trimmed(), QByteArray("0"));
  EXPECT_TRUE(log2.contains("primeira") && log2.contains("segunda")) << log2.constData();
  EXPECT_FALSE(QFile::exists(d.path() + QStringLiteral("/exit.code.tmp")));
}
