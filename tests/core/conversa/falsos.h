/*
 * Lets a test drive timers by hand. The function from temporizacao() records each timer as a
 * shared entry and gives the caller an owning handle, and avancar() fires the entries that have
 * come due. Time otherwise stands still, except that a pause from pausa() moves it too. Handles
 * and returned functions hold a raw pointer to the clock, so it must outlive their use.
 */
#pragma once

#include "core/conversa/temporizador.h"

#include <QCoroTimer>
#include <QList>
#include <algorithm>
#include <memory>

// Timers on a clock that only the test moves.
class RelogioFalso {
public:
  struct Entrada {
    qint64 vence = 0;
    qint64 intervalo = 0;
    bool repetir = false;
    bool vivo = true;
    std::function<void()> f;
  };

  Temporizacao temporizacao() {
    return [this](std::chrono::milliseconds ms, bool repetir, std::function<void()> f)
               -> std::unique_ptr<Temporizador> {
      auto e = std::make_shared<Entrada>();
      e->vence = agora + ms.count();
      e->intervalo = ms.count();
      e->repetir = repetir;
      e->f = std::move(f);
      entradas << e;
      ++criados;
      return std::make_unique<Alca>(this, e);
    };
  }

  // Moves the clock, firing every timer that comes due on the way, in order.
  void avancar(qint64 ms) {
    const qint64 fim = agora + ms;
    for (;;) {
      std::shared_ptr<Entrada> proxima;
      // The strict comparison makes timers due at the same instant fire in list order.
      for (const auto &e : entradas)
        if (e->vivo && e->vence <= fim && (!proxima || e->vence < proxima->vence)) proxima = e;
      if (!proxima) break;
      agora = proxima->vence;
      // Rescheduled or retired before the callback runs, so a cancel or restart made inside it
      // stands. The 1 ms minimum keeps a zero interval from looping forever: started at 0,
      // avancar(3) fires it at 0, 1, 2 and 3.
      if (proxima->repetir) proxima->vence += std::max<qint64>(1, proxima->intervalo);
      else proxima->vivo = false;
      auto f = proxima->f;
      f();
    }
    agora = fim;
    entradas.erase(std::remove_if(entradas.begin(), entradas.end(),
                                  [](const auto &e) { return !e->vivo; }),
                   entradas.end());
  }

  // A pause that lets the event loop run once, then moves this clock by its
  // length; with `agoraMs` it stands for the engine's clock.
  Pausa pausa() {
    return [this](std::chrono::milliseconds ms) { return pausarEm(this, ms); };
  }
  std::function<qint64()> agoraMs() {
    return [this] { return agora; };
  }

  int pendentes() const {
    int n = 0;
    for (const auto &e : entradas) n += e->vivo ? 1 : 0;
    return n;
  }

  qint64 agora = 0;
  int criados = 0;
  QList<std::shared_ptr<Entrada>> entradas;

private:
  static QCoro::Task<void> pausarEm(RelogioFalso *r, std::chrono::milliseconds ms) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    r->avancar(ms.count());
  }

  class Alca : public Temporizador {
  public:
    Alca(RelogioFalso *r, std::shared_ptr<Entrada> e) : _r(r), _e(std::move(e)) {}
    ~Alca() override { cancelar(); }
    void cancelar() override { _e->vivo = false; }
    bool reiniciar() override {
      _e->vence = _r->agora + _e->intervalo;
      _e->vivo = true;
      // avancar() drops finished one-shot entries from the list, so restarting one has to add it
      // again, without listing it twice.
      if (!_r->entradas.contains(_e)) _r->entradas << _e;
      return true;
    }

  private:
    RelogioFalso *_r;
    std::shared_ptr<Entrada> _e;
  };
};
