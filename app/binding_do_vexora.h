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
