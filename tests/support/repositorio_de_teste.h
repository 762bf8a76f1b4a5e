/*
 * Runs git init, add and commit in a folder, stopping at the first failure.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Makes the folder a repository whose one commit holds what it has.
inline bool repositorioComUmCommit(const QString &pasta) {
  // The identity is passed with -c for this commit alone, so no git user need be configured.
  for (const QStringList &args : {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
                                  QStringList{QStringLiteral("add"), QStringLiteral("-A")},
                                  QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                              QStringLiteral("user.email=t@t"), QStringLiteral("commit"),
                                              QStringLiteral("-qm"), QStringLiteral("um")}}) {
    QProcess git;
    git.setWorkingDirectory(pasta);
    git.start(QStringLiteral("git"), args);
    // False for an empty folder too: git commit fails with nothing staged.
    if (!git.waitForFinished(20000) || git.exitCode() != 0) return false;
  }
  return true;
}
