#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <memory>

// Waits until `ligar` reports an arrival or `ms` pass, and resumes the
// coroutine from the event loop, never inside the emission that ended the
// wait. (QCoro's own socket and process waits do not keep their time-outs
// here, and a second queued emission could reach a finished wait.)
class Espera {
public:
  using Chegou = std::function<void()>;
  Espera(QObject *alvo, int ms, std::function<void(QObject *ctx, Chegou)> ligar,
         std::function<bool()> jaPronto = {})
      : _alvo(alvo), _ms(ms), _ligar(std::move(ligar)), _jaPronto(std::move(jaPronto)) {}

  bool await_ready() const { return !_alvo || (_jaPronto && _jaPronto()); }

  void await_suspend(std::coroutine_handle<> h) {
    auto *ctx = new QObject;
    auto feito = std::make_shared<bool>(false);
    auto retomar = [this, h, ctx, feito](bool chegou) {
      if (*feito) return;
      *feito = true;
      _chegou = chegou;
      ctx->deleteLater();
      QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    };
    _ligar(ctx, [retomar] { retomar(true); });
    QObject::connect(_alvo.data(), &QObject::destroyed, ctx, [retomar] { retomar(false); });
    QTimer::singleShot(_ms < 0 ? 0 : _ms, ctx, [retomar] { retomar(false); });
  }

  // True when the awaited thing happened (or was already so).
  bool await_resume() const { return _chegou || (_alvo && _jaPronto && _jaPronto()); }

private:
  QPointer<QObject> _alvo;
  int _ms;
  std::function<void(QObject *, Chegou)> _ligar;
  std::function<bool()> _jaPronto;
  bool _chegou = false;
};
