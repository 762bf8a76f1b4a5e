#pragma once

#include "core/conversa/temporizador.h"
#include "llm/llm_exception.h"
#include "sync/qb_sync.h"

#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

// The waits of the team space's loops, on a timer a test can fire itself.
namespace equipe {

// Resumes after `intervalo` on a timer of `temporizacao`.
QCoro::Task<void> esperar(Temporizacao temporizacao, std::chrono::milliseconds intervalo);

namespace detalhe {
// Whoever comes first, the timer or the request, resumes the waiting
// coroutine; the other finds it done.
struct Corrida {
  bool acabou = false;
  bool venceu = false;
  std::coroutine_handle<> quem;
  std::exception_ptr erro;
  std::unique_ptr<Temporizador> timer;
  void terminar() {
    acabou = true;
    if (quem) std::exchange(quem, {}).resume();
  }
};
template <class T> struct CorridaDe : Corrida {
  std::optional<T> valor;
};
// Built as a named local before its co_await: GCC 12 releases twice what a
// brace-built awaitable holds (docs/desenvolvimento.md).
struct Aguardar {
  std::shared_ptr<Corrida> c;
  bool await_ready() const noexcept { return c->acabou; }
  void await_suspend(std::coroutine_handle<> h) noexcept { c->quem = h; }
  void await_resume() const noexcept {}
};
void armar(const std::shared_ptr<Corrida> &c, const Temporizacao &temporizacao, std::chrono::milliseconds intervalo,
           bool vence);
template <class T> QCoro::Task<void> acompanhar(std::shared_ptr<CorridaDe<T>> c, QCoro::Task<T> pedido) {
  try {
    T r = co_await pedido;
    if (!c->acabou) c->valor = std::move(r);
  } catch (...) {
    if (!c->acabou) c->erro = std::current_exception();
  }
  if (!c->acabou) c->terminar();
}
} // namespace detalhe

// The request's answer, or a failure without status (the service's "took too
// long" sentence) once `prazo` passes on a timer of `temporizacao`. The
// request left behind runs on, and its answer is dropped.
template <class T>
QCoro::Task<T> comPrazo(QCoro::Task<T> pedido, Temporizacao temporizacao, std::chrono::milliseconds prazo) {
  const auto c = std::make_shared<detalhe::CorridaDe<T>>();
  detalhe::armar(c, temporizacao, prazo, true);
  detalhe::acompanhar<T>(c, std::move(pedido));
  detalhe::Aguardar espera{c};
  co_await espera;
  c->timer.reset();
  if (c->venceu) throw LlmException(QbSync::kDemorou);
  if (c->erro) std::rethrow_exception(c->erro);
  co_return std::move(*c->valor);
}

} // namespace equipe
