#pragma once

// Waits on a child process from a coroutine, the UI thread free meanwhile
// (QProcess's own waits block it, and QCoro 0.8's process waits do not keep
// their time-outs here).

#include "data/base/espera.h"

#include <QCoroTask>
#include <QPointer>
#include <QProcess>
#include <functional>
#include <memory>

// True once the process started; false when it could not start or `ms`
// passed first.
inline QCoro::Task<bool> processoIniciado(QProcess *p, int ms) {
  QPointer<QProcess> vivo(p);
  // Named, not built inside the co_await (a GCC 12 trap, docs/desenvolvimento.md).
  const std::function<void(QObject *, Espera::Chegou)> ligar = [p](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(p, &QProcess::started, ctx, chegou);
    QObject::connect(p, &QProcess::errorOccurred, ctx, chegou);
  };
  const std::function<bool()> pronto = [p] { return p->state() != QProcess::Starting; };
  Espera espera(p, ms, ligar, pronto);
  co_await espera;
  co_return vivo && p->state() != QProcess::Starting && p->error() != QProcess::FailedToStart;
}

// True once the process ended (or never ran); false when `ms` passed first.
inline QCoro::Task<bool> processoTerminado(QProcess *p, int ms) {
  QPointer<QProcess> vivo(p);
  const std::function<void(QObject *, Espera::Chegou)> ligar = [p](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(p, &QProcess::finished, ctx, chegou);
  };
  const std::function<bool()> pronto = [p] { return p->state() == QProcess::NotRunning; };
  Espera espera(p, ms, ligar, pronto);
  co_await espera;
  co_return !vivo || p->state() == QProcess::NotRunning;
}

// A child process a coroutine owns. When the owner lets go of one still
// running, it is killed and left to the event loop to reap: QProcess's
// destructor would wait for it on this thread.
struct SoltarProcesso {
  void operator()(QProcess *p) const {
    if (p->state() == QProcess::NotRunning) {
      delete p;
      return;
    }
    QObject::connect(p, &QProcess::stateChanged, p, [p](QProcess::ProcessState s) {
      if (s == QProcess::NotRunning) p->deleteLater();
    });
    p->kill();
  }
};
using ProcessoFilho = std::unique_ptr<QProcess, SoltarProcesso>;
