#include "core/conversa/temporizador.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the loop until `pronto` or the deadline.
void rodarAte(const std::function<bool()> &pronto, int prazoMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!pronto() && t.elapsed() < prazoMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace

// A restart counts the whole wait again from the restart; a late loop only
// makes it later, so the checks are lower bounds and counts.
TEST(TemporizadorQt, ReinicioAdiaODisparoEUmTimerRepetidoSegueDisparando) {
  const Temporizacao criar = temporizacaoDoQt();
  QElapsedTimer relogio;
  relogio.start();

  int unico = 0;
  qint64 disparouEm = -1, reiniciadoEm = -1;
  auto t = criar(std::chrono::milliseconds(60), false, [&] {
    ++unico;
    disparouEm = relogio.elapsed();
  });
  // Restarted many times while it waits, as a stream does.
  QTimer cutucar;
  int cutucadas = 0;
  QObject::connect(&cutucar, &QTimer::timeout, [&] {
    if (++cutucadas > 4) return cutucar.stop();
    reiniciadoEm = relogio.elapsed();
    EXPECT_TRUE(t->reiniciar());
  });
  cutucar.start(20);
  rodarAte([&] { return unico > 0; });
  ASSERT_EQ(unico, 1);
  EXPECT_GE(cutucadas, 4);
  // Coarse timers may come up to 5% early.
  EXPECT_GE(disparouEm - reiniciadoEm, 57);

  // Fired and restarted: it waits the whole interval again, once.
  const qint64 antes = relogio.elapsed();
  EXPECT_TRUE(t->reiniciar());
  rodarAte([&] { return unico > 1; });
  EXPECT_EQ(unico, 2);
  EXPECT_GE(disparouEm - antes, 57);

  int repetidos = 0;
  auto r = criar(std::chrono::milliseconds(15), true, [&] { ++repetidos; });
  rodarAte([&] { return repetidos >= 3; });
  EXPECT_GE(repetidos, 3);

  // Dropped from its own callback: nothing of it runs afterwards.
  std::unique_ptr<Temporizador> proprio;
  int vezes = 0;
  proprio = criar(std::chrono::milliseconds(5), true, [&] {
    ++vezes;
    proprio.reset();
  });
  rodarAte([&] { return vezes > 0; });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(vezes, 1);
}
