#pragma once

#include "core/projetos/processo_git.h"

#include <QString>
#include <functional>

class Ferramentas;

// What the Git tools reach outside the dispatcher.
struct GanchosDoGit {
  // The runner of a project on an SSH server: the conversation's terminal.
  // Unset, the server's terminal counts as not opened.
  std::function<ExecutorDeComando(QString conversaId)> executorNoServidor;
  // The runner on this computer (a test puts a stand-in `gh` on the path
  // through it).
  ExecutorDeComando executorLocal = ::executorLocal();
};

GanchosDoGit &ganchosDoGit();

// The ten Git tools join the dispatcher.
void registrarRamosGit(Ferramentas &f);

// The runner of a server whose terminal did not open: every command answers
// 127 with the sentence that says so.
ExecutorDeComando executorSemTerminal();
