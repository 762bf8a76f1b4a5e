/*
 * Supplies the Windows program names, the path of an installed package's .cmd wrapper in
 * node_modules/.bin, the quoting of an argument, and the exit code that tells a program not found
 * from one that ran and failed.
 */
#include "core/extensoes/instalador_mcp_local.h"

#include <QDir>

namespace plataforma_mcp {

QString node() { return QStringLiteral("node.exe"); }
QString npm() { return QStringLiteral("npm.cmd"); }

QString executavelEm(const QString &pasta, const QString &bin) {
  return QDir::toNativeSeparators(QDir(pasta).filePath(QStringLiteral("node_modules/.bin/") + bin +
                                                       QStringLiteral(".cmd")));
}

QString citar(const QString &texto) {
  QString t = texto;
  t.replace(u'"', QStringLiteral("\\\""));
  return u'"' + t + u'"';
}

// cmd's "is not recognized as an internal or external command".
bool naoEncontrado(int codigo) { return codigo == 9009; }

} // namespace plataforma_mcp
