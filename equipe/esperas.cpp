#include "equipe/esperas.h"


#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace {

// The timer resumes the waiting coroutine once.
struct Espera {
  bool acabou = false;
  std::coroutine_handle<> quem;
  std::unique_ptr<Temporizador> timer;

  void terminar() {
    acabou = true;
    if (quem) std::exchange(quem, {}).resume();
  }
};

struct Aguardar {
  std::shared_ptr<Espera> c;
  bool await_ready() const noexcept { return c->acabou; }
  void await_suspend(std::coroutine_handle<> h) noexcept { c->quem = h; }
  void await_resume() const noexcept {}
};

} // namespace

namespace equipe {

QCoro::Task<void> esperar(Temporizacao temporizacao, std::chrono::milliseconds intervalo) {
  auto c = std::make_shared<Espera>();
  std::weak_ptr<Espera> fraca = c;
  c->timer = temporizacao(intervalo, false, [fraca] {
    if (auto x = fraca.lock(); x && !x->acabou) x->terminar();
  });
  co_await Aguardar{c};
}

} // namespace equipe
