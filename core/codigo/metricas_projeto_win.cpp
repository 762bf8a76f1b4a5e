/*
 * Gets the free bytes by running one PowerShell command and reading the last number it prints,
 * holding the calling thread while it waits.
 */
#include "core/codigo/metricas_projeto.h"

#include <QProcess>
#include <QRegularExpression>

// The drive's free space as PowerShell reads it (the exit code is not
// looked at: the number is the answer).
std::optional<qint64> _espacoLivre(const QString &caminho) {
  const QString comando = QStringLiteral("$r=[System.IO.Path]::GetPathRoot('") + QString(caminho).replace(u'\'', QStringLiteral("''")) +
                          QStringLiteral("'); if ($r) { [System.IO.DriveInfo]::new($r).AvailableFreeSpace }");
  QProcess p;
  p.start(QStringLiteral("powershell.exe"),
          {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"), comando});
  if (!p.waitForStarted(4000)) return std::nullopt;
  if (!p.waitForFinished(4000)) {
    // The second wait lets the killed process end before `p` is destroyed.
    p.kill();
    p.waitForFinished(1000);
    return std::nullopt;
  }
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  // Taking the last token lets other text come before the number; empty output, as when the path
  // has no root, gives none.
  const QStringList partes = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(brancos, Qt::SkipEmptyParts);
  if (partes.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 n = partes.last().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}
