/*
 * Looks for Edge and Chrome on Windows at a fixed path under the folders that environment
 * variables name, taking the first that is a file.
 */
#include "core/codigo/previa.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The first existing program under the folders the variables name.
std::optional<QString> primeiroExistente(std::initializer_list<const char *> variaveis, const QString &resto) {
  for (const char *v : variaveis) {
    const QString base = qEnvironmentVariable(v);
    // An unset variable reads as empty, and the candidate would then begin with a bare backslash,
    // at the root of the current drive.
    if (base.isEmpty()) continue;
    const QString c = base + QLatin1Char('\\') + resto;
    if (QFileInfo(c).isFile()) return QDir::toNativeSeparators(c);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> Previa::_edgeNoComputador() {
  return primeiroExistente({"PROGRAMFILES(X86)", "PROGRAMFILES", "LOCALAPPDATA"},
                           QStringLiteral("Microsoft\\Edge\\Application\\msedge.exe"));
}

std::optional<QString> Previa::_chromeNoComputador() {
  return primeiroExistente({"PROGRAMFILES", "PROGRAMFILES(X86)", "LOCALAPPDATA"},
                           QStringLiteral("Google\\Chrome\\Application\\chrome.exe"));
}
