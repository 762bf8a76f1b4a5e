#pragma once

// One command on an SSH connection with limits on its steps: the channel's
// opening, and its end with both outputs. An expired limit or `matar`
// closes the channel and answers nothing.

#include "core/terminal/cliente_ssh.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class SessaoRemota {
public:
  explicit SessaoRemota(ClienteSsh *cliente);
  ~SessaoRemota();

  // Limits in milliseconds; 0 waits without one. `totalMs` bounds both
  // steps together. Nothing on an expired limit or a kill; throws FalhaSsh
  // when the channel cannot open or the connection drops.
  QCoro::Task<std::optional<ResultadoDoExec>> executar(QString comando, int abrirMs, int fimMs, int totalMs = 0);
  void matar();

  struct Estado;

private:
  std::shared_ptr<Estado> _e;
};
