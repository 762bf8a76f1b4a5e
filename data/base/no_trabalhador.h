#pragma once

// Work for the thread pool whose result comes back by move. Awaiting a
// QFuture copies its result out and leaves the pool's copy to be freed
// wherever the future dies: for an answer of 100,000 objects that is a deep
// copy and a free, each of hundreds of milliseconds, on the window's thread.
#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <typename F> auto noTrabalhador(F f) -> QCoro::Task<std::invoke_result_t<F &>> {
  using T = std::invoke_result_t<F &>;
  struct Caixa {
    std::optional<T> valor;
    std::exception_ptr falha;
  };
  auto caixa = std::make_shared<Caixa>();
  QFuture<void> feito = QtConcurrent::run([caixa, f = std::move(f)]() mutable {
    try {
      caixa->valor.emplace(f());
    } catch (...) {
      caixa->falha = std::current_exception();
    }
  });
  co_await feito;
  if (caixa->falha) std::rethrow_exception(caixa->falha);
  T r = std::move(*caixa->valor);
  co_return r;
}
