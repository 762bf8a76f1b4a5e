#include "core/conversa/temporizador.h"

#include <QPointer>
#include <QTimer>
#include <QCoroTimer>

namespace {

class TemporizadorQt final : public Temporizador {
public:
  TemporizadorQt(std::chrono::milliseconds intervalo, bool repetir, std::function<void()> f)
      : _timer(new QTimer) {
    _timer->setSingleShot(!repetir);
    _timer->setInterval(intervalo);
    QObject::connect(_timer, &QTimer::timeout, _timer, [f = std::move(f)] { f(); });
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
  bool reiniciar() override {
    if (!_timer) return false;
    _timer->start();
    return true;
  }

private:
  QPointer<QTimer> _timer;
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
