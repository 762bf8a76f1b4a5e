#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <exception>
#include <memory>
#include <type_traits>

// One thread that runs a database's statements in the order they were
// queued. Callers get a QFuture (co_await it); an exception thrown by the job
// reaches the awaiting caller unchanged.
class TrabalhadorSql {
public:
  explicit TrabalhadorSql(const QString &nome);
  ~TrabalhadorSql();
  TrabalhadorSql(const TrabalhadorSql &) = delete;
  TrabalhadorSql &operator=(const TrabalhadorSql &) = delete;

  template <typename F> auto rodar(F f) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto promessa = std::make_shared<QPromise<R>>();
    QFuture<R> futuro = promessa->future();
    promessa->start();
    postar([promessa, f = std::move(f)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          f();
        } else {
          promessa->addResult(f());
        }
      } catch (...) {
        promessa->setException(std::current_exception());
      }
      promessa->finish();
    });
    return futuro;
  }

  // Runs the job on the worker thread and waits for it (destructors, tests).
  void rodarAgora(std::function<void()> f);

  bool naThread() const { return QThread::currentThread() == _thread; }

private:
  void postar(std::function<void()> f);

  QThread *_thread;
  QObject *_alvo;
};
