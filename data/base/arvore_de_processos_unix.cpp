/*
 * Gives the child its own process group and kills that whole group.
 */
#include "data/base/arvore_de_processos.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace arvore_de_processos {

void preparar(QProcess &p) {
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void *adotar(QProcess &) { return nullptr; }

void encerrar(qint64 pid, void *) {
  // Zero would signal the caller's own group.
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void soltar(void *) {}

} // namespace arvore_de_processos
