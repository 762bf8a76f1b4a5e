/*
 * Tries each extension in one PATH folder before moving to the next, so folder order outranks
 * extension order. A PATHEXT that is set replaces the built-in three, and `nome` is not tried
 * without an extension.
 */
#include "core/codigo/achar_executavel.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> _acharNoPath(const QString &nome) {
  QStringList extensoes;
  const QString pathext = qEnvironmentVariableIsSet("PATHEXT") ? qEnvironmentVariable("PATHEXT")
                                                               : QStringLiteral(".EXE;.CMD;.BAT");
  for (const QString &e : pathext.split(QLatin1Char(';')))
    if (!e.isEmpty()) extensoes << e;
  for (const QString &entrada : qEnvironmentVariable("PATH").split(QLatin1Char(';'))) {
    if (entrada.trimmed().isEmpty()) continue;
    for (const QString &e : extensoes) {
      const QString caminho = QDir(entrada).filePath(nome + e);
      if (QFileInfo::exists(caminho)) return caminho;
    }
  }
  return std::nullopt;
}
