#pragma once

#include "core/conversa/sinal.h"

#include <QCoroTask>
#include <functional>
#include <memory>

// At most one run of a job at a time plus one pending rerun: a call while a
// run is going marks the rerun and waits for the same completion. Failures
// of the job are its own to report; they never reach a waiter.
class ExecucaoCoalescida {
public:
  using Trabalho = std::function<QCoro::Task<void>()>;
  explicit ExecucaoCoalescida(Trabalho trabalho);

  QCoro::Task<void> executar();
  int execucoes() const;
  bool rodando() const;

private:
  struct Estado;
  std::shared_ptr<Estado> _estado;
};
