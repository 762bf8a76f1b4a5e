#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What an independent program makes of a file: its stdout, or the failure.
inline QString rodarPrograma(const QString &programa, const QStringList &args, const QString &pasta = {}) {
  QProcess p;
  if (!pasta.isEmpty()) p.setWorkingDirectory(pasta);
  p.start(programa, args);
  if (!p.waitForFinished(180000) || p.exitCode() != 0)
    return QStringLiteral("!falhou: ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}
