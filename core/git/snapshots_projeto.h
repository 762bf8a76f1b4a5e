#pragma once

// Before a command runs in a project folder, the whole working tree is kept
// as a Git commit under its own reference, built from a temporary index:
// the person's branch, index and files stay as they were. A folder without
// a usable Git is remembered as one whose command changes have no undo.

#include "core/projetos/processo_git.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

struct SnapshotDoProjeto {
  QString id;
};

class SnapshotsProjeto {
public:
  static SnapshotsProjeto &instance();
  SnapshotsProjeto() = default;

  QCoro::Task<std::optional<SnapshotDoProjeto>> antesDeComandoLocal(QString pasta);
  // `executar` runs one shell command on the server (the project terminal's
  // SSH connection) and answers its exit code and outputs.
  using ExecutarNoServidor = std::function<QCoro::Task<ResultadoDoProcesso>(QString comando)>;
  QCoro::Task<std::optional<SnapshotDoProjeto>> antesDeComandoRemoto(ExecutarNoServidor executar, QString pasta);
  bool semDesfazerDeComando(const QString &pasta) const;

  static QString _id();
  static QString _raiz();
  static QString _scriptRemoto(const QString &pasta, const QString &id);
  static constexpr const char *kEmail = "checkpoint@vexora.local";

  // "git" here; a test may point it elsewhere.
  QString programaGit = QStringLiteral("git");

private:
  QSet<QString> _semGit;
};
