#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

// A ready command to run a local project, and to debug it where one can be
// derived, for the project panel.
struct ConfiguracaoExecucaoProjeto {
  QString nome;
  QString comando;
  QString comandoDebug;
  QString origem;  // ".vexora/run.json", ".vscode/tasks.json" or ".vscode/launch.json"

  bool permiteDebug() const { return !comandoDebug.trimmed().isEmpty(); }
  bool operator==(const ConfiguracaoExecucaoProjeto &) const = default;
};

// The project's run file and the editor's task and launch files, read off
// the UI thread. Nothing is run; unreadable files add nothing.
class ConfiguracoesExecucaoProjeto {
public:
  static QCoro::Task<QList<ConfiguracaoExecucaoProjeto>> descobrir(QString pasta);
  // The same, on the calling thread.
  static QList<ConfiguracaoExecucaoProjeto> lerAgora(const QString &pasta);

  // JSON with comments and trailing commas, as the editor writes it, made
  // plain JSON: comments go, and a comma before "}" or "]" goes only
  // outside strings, so a command keeps every character it has.
  static QString _semComentarios(const QString &texto);
  static QString _literal(const QString &texto);
};
