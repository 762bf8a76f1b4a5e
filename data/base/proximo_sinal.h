#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <utility>

// Waits for the next emission of `sinal` (or the emitter's end) and resumes
// the coroutine once, from the event loop of the thread that waits.
//
// In place of QCoro 0.8's `co_await qCoro(obj, &sinal)`: that wait is reached
// by every emission queued before it resumed, so two emissions in a row
// resumed it a second time after it had already ended.
template <typename Emissor, typename Sinal> class ProximoSinal {
public:
  ProximoSinal(Emissor *emissor, Sinal sinal) : _emissor(emissor), _sinal(sinal) {}

  bool await_ready() const noexcept { return _emissor.isNull(); }

  void await_suspend(std::coroutine_handle<> h) {
    // One receiver per wait, gone soon after the first of its two links fires.
    auto *ctx = new QObject;
    auto feito = std::make_shared<bool>(false);
    auto retomar = [ctx, h, feito] {
      if (std::exchange(*feito, true)) return;
      QMetaObject::invokeMethod(
          ctx,
          [ctx, h] {
            ctx->deleteLater();
            h.resume();
          },
          Qt::QueuedConnection);
    };
    QObject::connect(_emissor.data(), _sinal, ctx, retomar);
    QObject::connect(_emissor.data(), &QObject::destroyed, ctx, retomar);
  }

  void await_resume() const noexcept {}

private:
  QPointer<Emissor> _emissor;
  Sinal _sinal;
};
