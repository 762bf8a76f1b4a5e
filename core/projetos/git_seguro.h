#pragma once

// Every Git command the program runs on this computer goes through
// `rodarGit`, and the Git flow's reads (on any runner) through `rodarNeutro`.
// A project's own configuration (its .git/config and what that includes) may
// name commands that Git runs on a mere read: fsmonitor, hooks, filters,
// textconv, an external diff, gpg, a pager, an ssh command, an upload-pack. A
// folder that arrives with its .git is enough, so these runs neutralise all
// of them on the command line. Only a write the person asks for (a commit, a
// push, a merge) runs with the repository's configuration.

#include "core/projetos/processo_git.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace git_seguro {

// The options that go before the subcommand: fixed values for every setting
// that names a command.
QStringList opcoesNeutras();

// The arguments of the query for the commands a configuration names per
// driver or remote (filters, upload-pack), with the scope of each.
QStringList consultaDosComandos();

// From the query's output: options that empty each filter driver and each
// upload-pack the repository itself defines (the person's own, in the global
// or system configuration, stay, so a filter such as LFS keeps working);
// none when a name cannot be written on a command line.
std::optional<QStringList> comandosNeutros(const QString &consulta);

// The whole argument list of a neutral run: the caller's leading options
// (-C, -c, --git-dir...), the neutral ones, then the subcommand, with
// textconv and external diffs off where it shows changes.
QStringList argumentosNeutros(const QStringList &argumentos, const QStringList &comandos);

// The caller's leading options followed by the query.
QStringList argumentosDaConsulta(const QStringList &argumentos);

// Runs one argument list through some runner of git (a process here, a
// server's terminal).
using RodarArgumentos = std::function<QCoro::Task<SaidaCrua>(QStringList argumentos)>;

// A neutral run over any runner: the query first, in the same repository,
// then the command. A query that fails is the run's failure: nothing runs
// that the query could not vouch for.
QCoro::Task<SaidaCrua> rodarNeutro(RodarArgumentos rodar, QStringList argumentos);

} // namespace git_seguro

struct OpcoesDoGit {
  OpcoesDoProcesso processo{};
  // A write the person asked for: the repository's hooks, filters and
  // signing apply, as when they run Git themselves.
  bool comConfiguracaoDoRepositorio = false;
  QString programa = QStringLiteral("git");
};

// One Git command on this computer, in `pasta` (may be empty when the
// arguments carry -C). Throws `FalhaDoProcesso` as `rodarProcesso` does.
QCoro::Task<SaidaCrua> rodarGit(QString pasta, QStringList argumentos, OpcoesDoGit opcoes = {});
