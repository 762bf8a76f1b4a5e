/*
 * Runs the installed git as a child process and reads or writes files, giving the tests a way to
 * prepare and inspect repositories without the code under test. git returns the code and output,
 * gitOk adds the check for success, and novoRepositorio combines them with escrever into a ready
 * repository.
 */
#pragma once

// Real repositories for the tests: made with the installed git in the
// test's folders, with a fixed identity of their own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

struct SaidaDoGit {
  int codigo = -1;
  QString saida;
};

inline SaidaDoGit git(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), args);
  p.waitForFinished(60000);
  // Standard output comes first, then errors, trimmed together, so a warning from git would also
  // be part of the compared text.
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed()};
}

inline QString gitOk(const QString &pasta, const QStringList &args) {
  const SaidaDoGit r = git(pasta, args);
  // Not fatal: the test records the failure and continues with whatever git printed.
  EXPECT_EQ(r.codigo, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.saida.toStdString();
  return r.saida;
}

inline void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  // ASSERT leaves only this function, so the calling test still goes on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
  f.write(bytes);
}

inline QByteArray lerBytes(const QString &caminho) {
  QFile f(caminho);
  // An unreadable file gives the same empty result as an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// A repository with one commit on "main" (a README), and its identity.
inline void novoRepositorio(const QString &pasta, bool comCommit = true) {
  QDir().mkpath(pasta);
  gitOk(pasta, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  gitOk(pasta, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Pessoa Teste")});
  gitOk(pasta, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("pessoa@teste.local")});
  // Overrides a global setting that would ask for a signing key.
  gitOk(pasta, {QStringLiteral("config"), QStringLiteral("commit.gpgsign"), QStringLiteral("false")});
  if (!comCommit) return;
  escrever(pasta + QStringLiteral("/README.md"), "# projeto\n");
  gitOk(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  gitOk(pasta, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("início")});
}
