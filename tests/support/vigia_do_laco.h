#pragma once

// Measures the longest time the thread's event loop went without turning
// while it is alive: a zero-interval timer notes the gap between its ticks.
// What a person feels as a frozen window.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class VigiaDoLaco {
public:
  VigiaDoLaco() {
    _relogio.start();
    _timer.setInterval(0);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      const qint64 agora = _relogio.elapsed();
      _maior = std::max(_maior, agora - _ultima);
      _ultima = agora;
    });
    _timer.start();
  }
  // The longest gap so far, counting the one still open.
  qint64 maiorPausaMs() const {
    return std::max(_maior, _relogio.elapsed() - _ultima);
  }

private:
  QTimer _timer;
  QElapsedTimer _relogio;
  // From the start, so that a call that never lets the loop turn counts too.
  qint64 _ultima = 0, _maior = 0;
};
