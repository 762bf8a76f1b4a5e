#pragma once

// A wait that another thread or a later callback completes: the coroutine
// resumes from the UI thread's event loop, once.

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>

template <class T> class Aguardo {
  struct Estado {
    std::mutex m;
    std::coroutine_handle<> h;
    std::optional<T> valor;
    bool pronto = false;
  };

public:
  Aguardo() : _e(std::make_shared<Estado>()) {}

  // Completes the wait; later calls do nothing.
  void completar(T v) const {
    std::coroutine_handle<> h;
    {
      std::lock_guard l(_e->m);
      if (_e->pronto) return;
      _e->pronto = true;
      _e->valor = std::move(v);
      h = _e->h;
    }
    if (h) QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
  }
  bool pronto() const {
    std::lock_guard l(_e->m);
    return _e->pronto;
  }

  bool await_ready() const { return pronto(); }
  bool await_suspend(std::coroutine_handle<> h) {
    std::lock_guard l(_e->m);
    if (_e->pronto) return false;
    _e->h = h;
    return true;
  }
  T await_resume() { return std::move(*_e->valor); }

private:
  std::shared_ptr<Estado> _e;
};
