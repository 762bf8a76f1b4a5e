// The editors here: each one's command on the search path.
#include "core/projetos/ide_externa.h"

#include <QStandardPaths>

// The ids match those of the Windows table even where the command differs, as with codium for
// vscodium. Bare names are not absolute, so _resolver hands them to _noPath.
QList<CandidatoIde> IdeExternas::candidatos() {
  return {
      {QStringLiteral("vscode"), QStringLiteral("Visual Studio Code"), {QStringLiteral("code")}, true},
      {QStringLiteral("cursor"), QStringLiteral("Cursor"), {QStringLiteral("cursor")}, true},
      {QStringLiteral("windsurf"), QStringLiteral("Windsurf"), {QStringLiteral("windsurf")}, true},
      {QStringLiteral("vscodium"), QStringLiteral("VSCodium"), {QStringLiteral("codium")}, true},
      {QStringLiteral("sublime"), QStringLiteral("Sublime Text"), {QStringLiteral("subl")}, false},
  };
}

QCoro::Task<std::optional<QString>> IdeExternas::_noPath(QString nome) {
  // findExecutable reports a miss as an empty string, which becomes none so that _resolver moves
  // on.
  const QString achado = QStandardPaths::findExecutable(nome);
  if (achado.isEmpty()) co_return std::nullopt;
  co_return achado;
}
