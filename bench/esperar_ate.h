#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Sleeps on the event loop until `pronto` holds or `ms` pass. processEvents
// given a time limit drops WaitForMoreEvents and spins, which the measured
// side then pays for; the wake-up timer covers conditions no event announces.
template <class F> bool esperarAte(F &&pronto, int ms = 60'000, int acordarACada = 10) {
  QDeadlineTimer prazo(ms);
  QTimer despertador;
  despertador.start(acordarACada);
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}
