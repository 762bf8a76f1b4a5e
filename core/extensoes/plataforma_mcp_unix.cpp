#include "core/extensoes/instalador_mcp_local.h"

#include <QDir>

namespace plataforma_mcp {

QString node() { return QStringLiteral("node"); }
QString npm() { return QStringLiteral("npm"); }

QString executavelEm(const QString &pasta, const QString &bin) {
  return QDir(pasta).filePath(QStringLiteral("node_modules/.bin/") + bin);
}

// Inside single quotes a POSIX shell expands nothing; a quote itself is
// closed, escaped and reopened.
QString citar(const QString &texto) {
  QString t = texto;
  t.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + t + u'\'';
}

bool naoEncontrado(int codigo) { return codigo == 127; }

} // namespace plataforma_mcp
