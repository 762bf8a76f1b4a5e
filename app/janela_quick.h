#pragma once

#include "core/shell/bandeja.h"

#include <QPointer>
#include <QQuickWindow>

// The main window for the tray and start-up: a Qt Quick window whose close
// request, while prevented, goes to the tray's handler.
class JanelaQuick : public QObject, public JanelaDoApp {
  Q_OBJECT
public:
  explicit JanelaQuick(QQuickWindow *janela, QObject *parent = nullptr);

  void mostrar() override;
  void focar() override;
  void esconder() override;
  void destruir() override;
  void impedirFechar(bool sim) override { _impedir = sim; }

  QQuickWindow *janela() const { return _janela; }
  std::function<void()> aoPedirFechar;
  std::function<void()> aoDestruir;

protected:
  bool eventFilter(QObject *o, QEvent *e) override;

private:
  QPointer<QQuickWindow> _janela;
  bool _impedir = false;
};
