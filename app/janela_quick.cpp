/*
 * Shows, focuses, hides and destroys a Quick window through a QPointer, so calls made after the
 * window is gone do nothing to it. An event filter swallows its close event while closing is
 * prevented and calls aoPedirFechar instead.
 */
#include "app/janela_quick.h"

#include <QCloseEvent>

JanelaQuick::JanelaQuick(QQuickWindow *janela, QObject *parent) : QObject(parent), _janela(janela) {
  if (_janela) _janela->installEventFilter(this);
}

bool JanelaQuick::eventFilter(QObject *o, QEvent *e) {
  if (o == _janela && e->type() == QEvent::Close && _impedir) {
    e->ignore();
    if (aoPedirFechar) aoPedirFechar();
    return true;
  }
  return QObject::eventFilter(o, e);
}

void JanelaQuick::mostrar() {
  if (!_janela) return;
  if (_janela->windowState() & Qt::WindowMinimized) _janela->showNormal();
  _janela->show();
}

void JanelaQuick::focar() {
  if (!_janela) return;
  _janela->raise();
  _janela->requestActivate();
}

void JanelaQuick::esconder() {
  if (_janela) _janela->hide();
}

void JanelaQuick::destruir() {
  if (_janela) {
    // Lifted first, so a close event that arrives before the deferred deletion is no longer
    // swallowed.
    _impedir = false;
    _janela->hide();
    _janela->deleteLater();
  }
  if (aoDestruir) aoDestruir();
}
