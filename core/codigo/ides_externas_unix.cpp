/*
 * Supplies the editor table and path rules for platforms with slash-rooted paths, where each
 * editor is a bare command name that _resolver hands to _noPath.
 */
#include "core/codigo/achar_executavel.h"
#include "core/codigo/ides_externas.h"

namespace IdeExternas {

// Here the editors are their launchers on the search path.
QList<CandidatoDeIde> candidatos() {
  return {
      {QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), {QStringLiteral("code")}, true},
      {QStringLiteral("cursor"), QStringLiteral("Cursor"), {QStringLiteral("cursor")}, true},
      {QStringLiteral("windsurf"), QStringLiteral("Windsurf"), {QStringLiteral("windsurf")}, true},
      {QStringLiteral("vscodium"), QStringLiteral("VSCodium"), {QStringLiteral("codium")}, true},
      {QStringLiteral("sublime"), QStringLiteral("Sublime Text"), {QStringLiteral("subl")}, false},
  };
}

std::optional<QString> _noPath(const QString &nome) { return _acharNoPath(nome); }

// Only a leading slash makes a location a file to test directly; subl or bin/subl goes to the
// search path.
bool _absoluto(const QString &local) { return local.startsWith(u'/'); }

} // namespace IdeExternas
