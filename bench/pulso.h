#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest gap between two ticks of a 1 ms timer since `comecar`: how
// long the UI thread was held.
struct Pulso {
  QTimer timer;
  QElapsedTimer relogio;
  qint64 ultimo = 0, maior = 0;
  Pulso() {
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 agora = relogio.elapsed();
      maior = std::max(maior, agora - ultimo);
      ultimo = agora;
    });
  }
  void comecar() {
    relogio.start();
    ultimo = 0;
    maior = 0;
    timer.start(1);
  }
};
