#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace trabalhador {

// Resumes `h` on the thread of `contexto`, through that thread's event loop.
void retomarEm(QObject *contexto, std::coroutine_handle<> h);
// Polls `pronto` for a short while; true when it turned true meanwhile.
bool esperarPronto(const std::function<bool()> &pronto);
// An object of the calling thread, made on its first use there.
QObject *contextoDestaThread();

template <typename R> struct Estado {
  std::mutex trava;
  bool pronto = false;
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> valor{};
  std::exception_ptr erro;
  std::coroutine_handle<> espera{};
  QObject *contexto = nullptr;

  void concluir() {
    std::coroutine_handle<> h;
    QObject *c = nullptr;
    {
      std::lock_guard l(trava);
      pronto = true;
      h = espera;
      c = contexto;
    }
    if (h) retomarEm(c, h);
  }
};

} // namespace trabalhador

// The answer of a job queued on the worker. co_await it on the thread that
// queued it, once (copies share the one result, which the wait moves out): the coroutine resumes there, with the job's result or the
// exception it threw. Lighter than a QFuture, whose watcher costs a QObject
// and three events per wait.
template <typename R> class Pendente {
public:
  explicit Pendente(std::shared_ptr<trabalhador::Estado<R>> e) : _e(std::move(e)) {}

  bool await_ready() const {
    std::lock_guard l(_e->trava);
    return _e->pronto;
  }
  // A caller that is in no hurry (a view refreshing itself) leaves the
  // statement's time to the worker instead of spending it here waiting.
  Pendente &semGirar() {
    _girar = false;
    return *this;
  }

  bool await_suspend(std::coroutine_handle<> h) {
    // Most statements finish within a fraction of a millisecond: waiting that
    // long here costs less than a trip through the event loop.
    if (_girar && trabalhador::esperarPronto([this] {
          std::lock_guard l(_e->trava);
          return _e->pronto;
        }))
      return false;
    QObject *c = trabalhador::contextoDestaThread();
    std::lock_guard l(_e->trava);
    if (_e->pronto) return false;
    _e->espera = h;
    _e->contexto = c;
    return true;
  }
  R await_resume() {
    if (_e->erro) std::rethrow_exception(_e->erro);
    if constexpr (!std::is_void_v<R>) return std::move(*_e->valor);
  }

private:
  std::shared_ptr<trabalhador::Estado<R>> _e;
  bool _girar = true;
};

// One thread that runs a database's statements in the order they were
// queued.
class TrabalhadorSql {
public:
  explicit TrabalhadorSql(const QString &nome);
  ~TrabalhadorSql();
  TrabalhadorSql(const TrabalhadorSql &) = delete;
  TrabalhadorSql &operator=(const TrabalhadorSql &) = delete;

  template <typename F> auto rodar(F f) -> Pendente<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto estado = std::make_shared<trabalhador::Estado<R>>();
    postar([estado, f = std::move(f)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          f();
        } else {
          estado->valor.emplace(f());
        }
      } catch (...) {
        estado->erro = std::current_exception();
      }
      estado->concluir();
    });
    return Pendente<R>(std::move(estado));
  }

  // Runs the job on the worker thread and waits for it (destructors, tests).
  void rodarAgora(std::function<void()> f);

  bool naThread() const { return QThread::currentThread() == _thread; }

private:
  void postar(std::function<void()> f);
  void laco();

  std::mutex _trava;
  std::condition_variable _haTrabalho;
  // An empty job ends the thread.
  std::deque<std::function<void()>> _fila;
  std::atomic<bool> _vazia{true};
  QThread *_thread;
};
