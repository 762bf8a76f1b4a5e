/*
 * Arms the one-shot timers that settle a `Corrida` and resume its waiting coroutine; `vence` tells
 * a deadline from a plain pause.
 */
#include "equipe/esperas.h"

namespace equipe {

namespace detalhe {
void armar(const std::shared_ptr<Corrida> &c, const Temporizacao &temporizacao, std::chrono::milliseconds intervalo,
           bool vence) {
  // The race owns its timer, so a strong pointer captured here would keep both alive forever.
  std::weak_ptr<Corrida> fraca = c;
  c->timer = temporizacao(intervalo, false, [fraca, vence] {
    if (auto x = fraca.lock(); x && !x->acabou) {
      x->venceu = vence;
      x->terminar();
    }
  });
}
} // namespace detalhe

QCoro::Task<void> esperar(Temporizacao temporizacao, std::chrono::milliseconds intervalo) {
  const auto c = std::make_shared<detalhe::Corrida>();
  detalhe::armar(c, temporizacao, intervalo, false);
  detalhe::Aguardar espera{c};
  co_await espera;
}

} // namespace equipe
