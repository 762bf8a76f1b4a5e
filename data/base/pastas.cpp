/*
 * Keeps one process-wide folder set, which definir overwrites in place for later readers of
 * atuais.
 */
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
Pastas &global() {
  // Filled on first use; AppDataLocation depends on the application's name, which must be set by
  // then.
  static Pastas p = [] {
    Pastas x;
    x.suporte = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (x.suporte.isEmpty())
      x.suporte = QDir::home().filePath(QStringLiteral(".local/share/VexoraZade"));
    x.temporaria = QDir::tempPath();
    x.home = QDir::homePath();
    return x;
  }();
  return p;
}
} // namespace

const Pastas &Pastas::atuais() { return global(); }
void Pastas::definir(const Pastas &p) { global() = p; }
