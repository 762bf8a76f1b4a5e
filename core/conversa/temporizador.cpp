#include "core/conversa/temporizador.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QCoroTimer>

namespace {

class TemporizadorQt final : public Temporizador {
public:
  TemporizadorQt(std::chrono::milliseconds intervalo, bool repetir, std::function<void()> f)
      : _timer(new QTimer), _intervalo(intervalo), _repetir(repetir) {
    _timer->setSingleShot(!repetir);
    _timer->setInterval(intervalo);
    QObject::connect(_timer, &QTimer::timeout, _timer, [this, f = std::move(f)] {
      // Restarted meanwhile: the wait goes on for what is left of it.
      if (_reiniciado) {
        _reiniciado = false;
        const auto resta = _intervalo - std::chrono::milliseconds(_marco.elapsed());
        if (resta.count() > 0) {
          _timer->start(resta);
          return;
        }
      }
      if (_repetir) {
        _marco.start();
        if (_timer->intervalAsDuration() != _intervalo) _timer->start(_intervalo);
      }
      f();
    });
    _marco.start();
    _timer->start();
  }
  // The callback may drop this object from inside the timer's own signal, so
  // the QTimer goes later, not now.
  ~TemporizadorQt() override { cancelar(); }
  void cancelar() override {
    if (!_timer) return;
    _timer->stop();
    _timer->disconnect();
    _timer->deleteLater();
    _timer = nullptr;
  }
  // A stream restarts its waits on every event, thousands a second: only the
  // restart is noted here, and the timer, when it comes, waits out the rest.
  // A timer nobody restarts keeps the loop's own timing.
  bool reiniciar() override {
    if (!_timer) return false;
    _marco.start();
    if (_timer->isActive()) _reiniciado = true;
    else _timer->start(_intervalo);
    return true;
  }

private:
  QPointer<QTimer> _timer;
  std::chrono::milliseconds _intervalo;
  bool _repetir;
  bool _reiniciado = false;
  QElapsedTimer _marco;
};

} // namespace

Temporizacao temporizacaoDoQt() {
  return [](std::chrono::milliseconds intervalo, bool repetir, std::function<void()> f)
             -> std::unique_ptr<Temporizador> {
    return std::make_unique<TemporizadorQt>(intervalo, repetir, std::move(f));
  };
}

Pausa pausaDoQt() {
  return [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
}
