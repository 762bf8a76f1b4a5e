/*
 * Ties a child to this process on Linux through a modifier that must be set before the start, and
 * finds php by a PATH search.
 */
#include "core/codigo/achar_executavel.h"
#include "core/codigo/servidor_previa.h"

#include <QProcess>
#include <csignal>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

void prepararFilhoPreso(QProcess &processo) {
#ifdef __linux__
  const pid_t pai = getpid();
  processo.setChildProcessModifier([pai] {
    // Runs in the child between fork and exec: only async-signal-safe calls.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, and then no signal would ever come.
    if (getppid() != pai) _exit(1);
  });
#else
  (void)processo;
#endif
}

void prenderFilho(QProcess &) {}

QCoro::Task<std::optional<QString>> _localizarPhp() { co_return _acharNoPath(QStringLiteral("php")); }
