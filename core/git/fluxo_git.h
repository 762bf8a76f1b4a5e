#pragma once

// The Git workflow of one project folder: the state and the everyday
// operations the agent's Git tools run, each checked before anything runs,
// with a time limit and an output cap. A new flow is made for each use.

#include "core/projetos/processo_git.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

struct ResultadoGit {
  bool ok = false;
  QString saida;
  QString url;
};

// One status check of a pull request, as gh lists it.
struct CheckPullRequest {
  QString nome;
  QString situacao;
  QString link;
  bool terminouBem() const;
  // The GitHub Actions run behind the check's link.
  std::optional<qint64> execucaoId() const;
};

// The pull request of the current branch; the empty value has `existe` false.
struct EstadoPullRequest {
  bool existe = false;
  int numero = 0;
  QString url;
  QString estado;
  QString revisao;
  QString mesclavel;
  QList<CheckPullRequest> checks;
  // A pull request without checks is never approved.
  bool ciAprovada() const;
};

// The two sides of one conflicted file, each the exact bytes of its index
// stage (ours 2, theirs 3) as text; a stage that is not there is empty. A
// side that is there but cannot be edited as text stays empty, and its
// `motivo` says why.
struct ConteudoConflitoGit {
  QString caminho;
  QString atual;
  QString recebido;
  QString motivoAtual;
  QString motivoRecebido;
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

  // The pull request of the current branch through gh; every failure is
  // the empty value.
  QCoro::Task<EstadoPullRequest> pullRequestAtual();
  QCoro::Task<ResultadoGit> mesclarPr(QString estrategia = QStringLiteral("squash"));
  QCoro::Task<ResultadoGit> comentarPr(QString texto);
  QCoro::Task<ResultadoGit> comentarLinhaPr(QString caminho, QString comentario, int linha);
  // Fetch and rebase on origin's base, never forced nor aborted.
  QCoro::Task<ResultadoGit> atualizarComBase(QString base);
  QCoro::Task<ResultadoGit> reexecutarCheck(CheckPullRequest check);
  static EstadoPullRequest _lerPullRequest(const QString &json);

  // The merge conflicts. Git's paths are relative to the repository's top
  // folder, which these join them to and run in, so a flow on a folder
  // below the top works too.
  QCoro::Task<QStringList> conflitos();
  QCoro::Task<std::optional<ConteudoConflitoGit>> carregarConflito(QString caminho);
  // Writes the text as typed, keeping the conflicted file's bytes in a
  // backup under .git, and marks the file resolved.
  QCoro::Task<ResultadoGit> resolverConflito(QString caminho, QString texto);
  static std::optional<QString> _caminhoRelativoSeguro(const QString &caminho);
  // The longest resolution, in UTF-16 code units.
  static constexpr qsizetype limiteDaResolucao = 2097152;
  static bool nomeDeBaseOk(const QString &nome);

  // One run: output and error joined and trimmed, cut at the cap; the URL
  // is looked for in the whole text. Never throws.
  QCoro::Task<ResultadoGit> _rodar(QString programa, QStringList argumentos, int limiteCaracteres = 1200);
  // A Git run: paths outside ASCII come as they are, and pathspecs are
  // literal (a path argument never turns into a pattern or magic). It reads
  // with the repository's commands neutralised (core/projetos/git_seguro.h).
  QCoro::Task<ResultadoGit> _git(QStringList argumentos, int limiteCaracteres = 1200);
  // A write the person asked for, or allowed the agent: with the
  // repository's hooks, filters and signing, as Git itself runs it.
  QCoro::Task<ResultadoGit> _gitDaPessoa(QStringList argumentos, int limiteCaracteres = 1200);

  // A neutral Git run as it came (the exact output bytes where the runner
  // keeps them); none when git could not start or passed its time limit.
  QCoro::Task<std::optional<ResultadoDoProcesso>> _gitBruto(QStringList argumentos);
  // Throws `FalhaDoProcesso` as the runner does.
  QCoro::Task<ResultadoDoProcesso> _gitNeutro(QStringList argumentos);
  QCoro::Task<std::optional<QString>> _topo();
  // The conflicted paths, run in this flow's folder (the top one).
  QCoro::Task<QStringList> _conflitosAqui();

  static QString urlNoTexto(const QString &texto);
  static bool _refOk(const QString &ref);
  static bool nomeDeBranchOk(const QString &nome);
  // A path for restore or history: not an option, never climbing out.
  static bool caminhoOk(const QString &caminho);
};

// Commits and pushes go only to a branch of the work: never the trunk, a
// release line or a detached head (empty name).
bool branchProtegida(const QString &branch);
