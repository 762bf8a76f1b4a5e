#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

// A pending timer. Dropping it cancels it.
class Temporizador {
public:
  virtual ~Temporizador() = default;
  virtual void cancelar() = 0;
  // Starts the same wait again from now, as a new timer with the same
  // callback would; false when this kind cannot, and the caller makes one.
  // A stream re-arms its silence timers on every event: a restart spares a
  // timer object built and deleted each time.
  virtual bool reiniciar() { return false; }
};

// Starts a timer that calls `aoDisparar` after `intervalo` (again and again
// when `repetir`). The engine takes its timers from one of these so that a
// test can fire them itself instead of waiting.
using Temporizacao = std::function<std::unique_ptr<Temporizador>(
    std::chrono::milliseconds intervalo, bool repetir, std::function<void()> aoDisparar)>;

// Timers of the Qt event loop.
Temporizacao temporizacaoDoQt();

// A pause of the event loop; the shut-down polling waits through one of these.
using Pausa = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
Pausa pausaDoQt();
