#include "core/extensoes/arvore_mcp.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace arvore_mcp {

void preparar(QProcess &p, const QString &comando) {
  p.setProgram(QStringLiteral("/bin/sh"));
  p.setArguments({QStringLiteral("-c"), comando});
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void *adotar(QProcess &) { return nullptr; }

void encerrar(qint64 pid, void *) {
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void soltar(void *) {}

} // namespace arvore_mcp
