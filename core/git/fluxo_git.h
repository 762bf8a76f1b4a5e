#pragma once

// The Git workflow of one project folder: the state and the everyday
// operations the agent's Git tools run, each checked before anything runs,
// with a time limit and an output cap. A new flow is made for each use.

#include "core/git/processo_git.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

struct ResultadoGit {
  bool ok = false;
  QString saida;
  QString url;
};

struct EstadoGit {
  bool repositorio = false;
  QString branch;
  // Every line of the short status, whatever its length.
  QStringList alteracoes;
  bool temRemoto = false;
  bool ghAutenticado = false;
};

class FluxoGit {
public:
  explicit FluxoGit(QString pasta, ExecutorDeComando executor = executorLocal());

  QString pasta;
  ExecutorDeComando executor;

  QCoro::Task<EstadoGit> estado();
  QCoro::Task<ResultadoGit> diff(bool staged = false);
  QCoro::Task<ResultadoGit> criarBranch(QString nome);
  QCoro::Task<ResultadoGit> commit(QString mensagem);
  QCoro::Task<ResultadoGit> push();
  QCoro::Task<ResultadoGit> guardar(QString descricao);
  QCoro::Task<ResultadoGit> guardados();
  QCoro::Task<ResultadoGit> retomarGuardado();
  QCoro::Task<ResultadoGit> restaurar(QStringList caminhos, QString origem);
  QCoro::Task<ResultadoGit> mostrar(QString ref);
  QCoro::Task<ResultadoGit> historico(QString arquivo, int limite);
  QCoro::Task<ResultadoGit> abrirPr(QString corpo, QString titulo);

  // One run: output and error joined and trimmed, cut at the cap; the URL
  // is looked for in the whole text. Never throws.
  QCoro::Task<ResultadoGit> _rodar(QString programa, QStringList argumentos, int limiteCaracteres = 1200);
  // A Git run: paths outside ASCII come as they are, and pathspecs are
  // literal (a path argument never turns into a pattern or magic).
  QCoro::Task<ResultadoGit> _git(QStringList argumentos, int limiteCaracteres = 1200);

  static QString urlNoTexto(const QString &texto);
  static bool _refOk(const QString &ref);
  static bool nomeDeBranchOk(const QString &nome);
  // A path for restore or history: not an option, never climbing out.
  static bool caminhoOk(const QString &caminho);
};

// Commits and pushes go only to a branch of the work: never the trunk, a
// release line or a detached head (empty name).
bool branchProtegida(const QString &branch);
