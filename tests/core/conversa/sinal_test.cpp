#include "core/conversa/sinal.h"

#include "support/rodar.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(CadeiaDeTarefas, PassosQueAcabamNoMesmoEventoAcordamAEsperaUmaVez) {
  CadeiaDeTarefas cadeia;
  Conclusao portao;
  cadeia.encadear([portao]() -> QCoro::Task<void> { co_await portao.esperar(); });
  cadeia.encadear([]() -> QCoro::Task<void> { co_return; });
  // Kept after it ends: a second wake-up would resume a finished coroutine.
  QCoro::Task<void> espera = cadeia.esperar();
  EXPECT_FALSE(espera.isReady());
  // The first step ends from the event loop and the second at once after
  // it: the chain signals twice before the wait runs.
  portao.completar();
  QCoro::waitFor(espera);
  EXPECT_EQ(cadeia.concluidos(), 2);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(espera.isReady());
  rodar(cadeia.esperar());
}
