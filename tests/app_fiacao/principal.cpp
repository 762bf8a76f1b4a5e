#include "app/app.h"
#include "support/pastas_de_teste.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The program's binding, as the runner creates it, in place of the test
// binding of the other test programs.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  shellDosTestesSemArranque();
  vexoraCriarBinding(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int r = RUN_ALL_TESTS();
  vexoraEncerrar();  // as the program does when it ends
  return r;
}
