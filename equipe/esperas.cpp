#include "equipe/esperas.h"

#include "llm/llm_exception.h"
#include "sync/qb_sync.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Whoever comes first, the timer or the request, resumes the waiting
// coroutine; the other finds it done.
struct Corrida {
  bool acabou = false;
  bool venceu = false;
  std::coroutine_handle<> quem;
  std::optional<Json> valor;
  std::exception_ptr erro;
  std::unique_ptr<Temporizador> timer;

  void terminar() {
    acabou = true;
    if (quem) std::exchange(quem, {}).resume();
  }
};

// Built as a named local before its co_await: GCC 12 releases twice what a
// brace-built awaitable holds (docs/desenvolvimento.md).
struct Aguardar {
  std::shared_ptr<Corrida> c;
  bool await_ready() const noexcept { return c->acabou; }
  void await_suspend(std::coroutine_handle<> h) noexcept { c->quem = h; }
  void await_resume() const noexcept {}
};

QCoro::Task<void> acompanhar(std::shared_ptr<Corrida> c, QCoro::Task<Json> pedido) {
  try {
    Json r = co_await pedido;
    if (!c->acabou) c->valor = std::move(r);
  } catch (...) {
    if (!c->acabou) c->erro = std::current_exception();
  }
  if (!c->acabou) c->terminar();
}

std::shared_ptr<Corrida> armar(const Temporizacao &temporizacao, std::chrono::milliseconds intervalo, bool vence) {
  auto c = std::make_shared<Corrida>();
  std::weak_ptr<Corrida> fraca = c;
  c->timer = temporizacao(intervalo, false, [fraca, vence] {
    if (auto x = fraca.lock(); x && !x->acabou) {
      x->venceu = vence;
      x->terminar();
    }
  });
  return c;
}

} // namespace

namespace equipe {

QCoro::Task<void> esperar(Temporizacao temporizacao, std::chrono::milliseconds intervalo) {
  Aguardar espera{armar(temporizacao, intervalo, false)};
  co_await espera;
}

QCoro::Task<Json> comPrazo(QCoro::Task<Json> pedido, Temporizacao temporizacao, std::chrono::milliseconds prazo) {
  const std::shared_ptr<Corrida> c = armar(temporizacao, prazo, true);
  acompanhar(c, std::move(pedido));
  Aguardar espera{c};
  co_await espera;
  c->timer.reset();
  if (c->venceu) throw LlmException(QbSync::kDemorou);
  if (c->erro) std::rethrow_exception(c->erro);
  co_return std::move(*c->valor);
}

} // namespace equipe
