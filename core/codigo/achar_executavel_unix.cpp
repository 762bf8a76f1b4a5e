/*
 * Walks the PATH entries in order and returns the first executable file called `nome`; a name that
 * is empty or holds a "/" gets nothing, without a search.
 */
#include "core/codigo/achar_executavel.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> _acharNoPath(const QString &nome) {
  if (nome.isEmpty() || nome.contains(QLatin1Char('/'))) return std::nullopt;
  const QString path = qEnvironmentVariable("PATH");
  for (const QString &entrada : path.split(QLatin1Char(':'))) {
    if (entrada.trimmed().isEmpty()) continue;
    const QFileInfo f(QDir(entrada).filePath(nome));
    if (f.isFile() && f.isExecutable()) return f.absoluteFilePath();
  }
  return std::nullopt;
}
