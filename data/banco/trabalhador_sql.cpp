#include "data/banco/trabalhador_sql.h"

#include <QMetaObject>
#include <QSemaphore>

#include <chrono>
#include <thread>

namespace trabalhador {

void retomarEm(QObject *contexto, std::coroutine_handle<> h) {
  QMetaObject::invokeMethod(contexto, [h] { h.resume(); }, Qt::QueuedConnection);
}

bool esperarPronto(const std::function<bool()> &pronto) {
  const auto ate = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
  while (std::chrono::steady_clock::now() < ate) {
    if (pronto()) return true;
    std::this_thread::yield();
  }
  return false;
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
    // A turn's saves come one right after the other: staying awake a moment
    // after a job spares the next one a sleeping thread's wake-up.
    const auto ate = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (_vazia.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < ate)
      std::this_thread::yield();
    std::function<void()> f;
    {
      std::unique_lock l(_trava);
      _haTrabalho.wait(l, [this] { return !_fila.empty(); });
      f = std::move(_fila.front());
      _fila.pop_front();
      _vazia.store(_fila.empty(), std::memory_order_release);
    }
    if (!f) return;
    f();
  }
}

void TrabalhadorSql::postar(std::function<void()> f) {
  {
    std::lock_guard l(_trava);
    _fila.push_back(std::move(f));
    _vazia.store(false, std::memory_order_release);
  }
  _haTrabalho.notify_one();
}

void TrabalhadorSql::rodarAgora(std::function<void()> f) {
  if (naThread()) {
    f();
    return;
  }
  QSemaphore pronto;
  std::exception_ptr erro;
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
