#include "app/app.h"

#include "data/log_local.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

extern "C" int vexoraMain(int argc, char **argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Vexora"));
  QCoreApplication::setApplicationName(QStringLiteral("VexoraZade"));
  LogLocal::instance().registrar(QStringLiteral("aplicativo_inicio"));
  QQmlApplicationEngine engine;
  engine.load(QUrl(QStringLiteral("qrc:/vexora/qml/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return app.exec();
}
