/*
 * Starts the child as leader of its own process group, so killing the negative pid also ends its
 * helpers.
 */
#include "core/projetos/processo_git.h"

#include <QProcess>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace arvore_git {

void preparar(QProcess &p) {
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void encerrar(QProcess &p) {
  const qint64 pid = p.processId();
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
  p.kill();
}

} // namespace arvore_git
