#include "core/codigo/achar_executavel.h"
#include "core/codigo/previa.h"

// The browsers as their packages name them on the search path; Chromium
// stands in for Chrome where only it is installed.
std::optional<QString> Previa::_edgeNoComputador() { return _acharNoPath(QStringLiteral("microsoft-edge")); }

std::optional<QString> Previa::_chromeNoComputador() {
  if (auto c = _acharNoPath(QStringLiteral("google-chrome"))) return c;
  return _acharNoPath(QStringLiteral("chromium"));
}
