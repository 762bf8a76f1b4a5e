#pragma once

#include <QCoroTask>
#include <QString>

// The person's visible home folder of the program (".vexora" in their
// profile folder): readable copies of their data beside the private
// database, and the machine-wide instructions the agent reads.
class CasaVexora {
public:
  static CasaVexora &instance();

  // Worked out at each use, so a changed profile folder is followed.
  static QString raiz();
  // Creates what is missing of the tree and the starter files; never fails
  // towards its caller and never rewrites a file already there.
  QCoro::Task<void> preparar();
  // A readable snapshot under "habilidades", "mcps" or "configuracoes";
  // anything else is ignored. Never fails towards its caller.
  QCoro::Task<void> gravarRetrato(QString pasta, QString nome, QString conteudo);
};

// The library folder (or a folder below it), created when missing; a failure
// to create it reaches the caller.
QString pastaLocalDaBiblioteca(const QString &subpasta = {});
