/*
 * Opens the folder in Windows Explorer as a detached process; only a failure to start is reported.
 */
#include "ui/area/pasta_no_sistema.h"

#include <QDir>
#include <QProcess>

std::optional<QString> abrirPastaNoSistema(const QString &pasta) {
  QProcess p;
  p.setProgram(QStringLiteral("explorer.exe"));
  p.setArguments({QDir::toNativeSeparators(pasta)});
  if (p.startDetached()) return std::nullopt;
  return p.errorString();
}
