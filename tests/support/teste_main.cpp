#include "support/pastas_de_teste.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// One QGuiApplication for the whole program, on the offscreen platform unless
// the environment asks for another (screen tests under Xvfb).
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  shellDosTestesSemArranque();
  QGuiApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("VexoraTeste"));
  QCoreApplication::setApplicationName(QStringLiteral("VexoraZadeTeste"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
