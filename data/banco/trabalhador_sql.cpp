/*
 * Runs queued jobs one by one on a single thread. postar adds at the back under the lock, laco
 * takes from the front, and an empty function tells it to stop.
 */
#include "data/banco/trabalhador_sql.h"

#include <QMetaObject>
#include <QSemaphore>

namespace trabalhador {

void retomarEm(QObject *contexto, std::coroutine_handle<> h) {
  QMetaObject::invokeMethod(contexto, [h] { h.resume(); }, Qt::QueuedConnection);
}

QObject *contextoDestaThread() {
  // Never freed: a coroutine of this thread may still wait at its exit.
  thread_local QObject *contexto = new QObject;
  return contexto;
}

} // namespace trabalhador

TrabalhadorSql::TrabalhadorSql(const QString &nome) : _thread(QThread::create([this] { laco(); })) {
  _thread->setObjectName(nome);
  _thread->start();
}

TrabalhadorSql::~TrabalhadorSql() {
  // Jobs already queued still run, so every caller's wait is answered.
  postar({});
  _thread->wait();
  delete _thread;
}

void TrabalhadorSql::laco() {
  for (;;) {
    std::function<void()> f;
    {
      std::unique_lock l(_trava);
      _haTrabalho.wait(l, [this] { return !_fila.empty(); });
      f = std::move(_fila.front());
      _fila.pop_front();
    }
    // The lock is already released here, so a job may queue others while it runs.
    if (!f) return;
    f();
  }
}

void TrabalhadorSql::postar(std::function<void()> f) {
  {
    std::lock_guard l(_trava);
    _fila.push_back(std::move(f));
  }
  _haTrabalho.notify_one();
}

void TrabalhadorSql::rodarAgora(std::function<void()> f) {
  // Queuing and waiting from the worker itself would block forever.
  if (naThread()) {
    f();
    return;
  }
  QSemaphore pronto;
  std::exception_ptr erro;
  // Capturing by reference holds because this frame stays until the job has released the
  // semaphore.
  postar([&] {
    try {
      f();
    } catch (...) {
      erro = std::current_exception();
    }
    pronto.release();
  });
  pronto.acquire();
  if (erro) std::rethrow_exception(erro);
}
