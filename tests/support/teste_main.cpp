#include "support/pastas_de_teste.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

// One QGuiApplication for the whole program, on the offscreen platform unless
// the environment asks for another (screen tests under Xvfb).
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  shellDosTestesSemArranque();
  // The preview page's web engine, as the program sets it up.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifndef _WIN32
  // The web engine's sandbox refuses to start as root (a container's CI).
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
  QGuiApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("VexoraTeste"));
  QCoreApplication::setApplicationName(QStringLiteral("VexoraZadeTeste"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
