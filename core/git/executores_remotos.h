#pragma once

// The runners of a project on an SSH server, over the SSH connection of the
// conversation's terminal: a Git line (asked like a line typed in that
// terminal) and the snapshot script. A Git line does not go through the
// interactive shell: its echo, prompt and paste-mode codes would land in the
// output, and a branch name read from there would slip past the
// protected-branch rule.

#include "core/projetos/processo_git.h"
#include "core/git/snapshots_projeto.h"

#include <functional>

class ClienteSsh;
class Terminal;

// The terminal is looked up at each command; none, or one not connected,
// answers 127 with "O terminal do servidor não abriu.". `autorizar` asks the
// line's permission and throws the refusal.
ExecutorDeComando executorNoTerminal(std::function<Terminal *()> terminal,
                                     std::function<QCoro::Task<void>(QString linha)> autorizar);
SnapshotsProjeto::ExecutarNoServidor executarPorSsh(ClienteSsh *ssh);
