#pragma once

#include <QObject>

// Whether the desktop is in its dark colour scheme, and a signal when that
// changes: the theme mode "sistema" follows it. The platform's own answer
// when it gives one, else the application palette's window against its text.
class EsquemaDoSistema : public QObject {
  Q_OBJECT
public:
  static EsquemaDoSistema &instance();

  bool escuro() const { return _escuro; }

Q_SIGNALS:
  void mudou();

protected:
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  EsquemaDoSistema();
  static bool lerEscuro();
  bool _escuro = false;
};
