#pragma once

#include <QGuiApplication>

// The application's own binding: the toolkit's application object, which
// also sees every exception that escapes an event handler.
class BindingDoVexora : public QGuiApplication {
  Q_OBJECT
public:
  BindingDoVexora(int &argc, char **argv);
  bool notify(QObject *receptor, QEvent *evento) override;
};

// The program runs on its own binding; a test program on the toolkit's.
inline bool rodandoSobTeste() { return !qobject_cast<BindingDoVexora *>(QCoreApplication::instance()); }
