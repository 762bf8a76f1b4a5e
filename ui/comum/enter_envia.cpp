/*
 * Watches a text field's key presses through an event filter that is installed only while `ativo`
 * is true. A handled Enter ends here, as a send or a commit; other events go on to the field.
 */
#include "ui/comum/enter_envia.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QQuickItem>

EnterEnvia::EnterEnvia(QObject *campo) : QObject(campo), _campo(qobject_cast<QQuickItem *>(campo)) {}

void EnterEnvia::definirAtivo(bool a) {
  if (a == _ativo) return;
  _ativo = a;
  if (_campo) {
    if (a) _campo->installEventFilter(this);
    else _campo->removeEventFilter(this);
  }
  Q_EMIT ativoMudou();
}

bool EnterEnvia::eventFilter(QObject *alvo, QEvent *evento) {
  if (alvo != _campo || evento->type() != QEvent::KeyPress) return false;
  auto *e = static_cast<QKeyEvent *>(evento);
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
  // The keypad's Enter carries KeypadModifier, which must not count as a combination.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::NoModifier) return false;
  e->accept();
  if (!_campo->property("preeditText").toString().isEmpty()) {
    // The composition (Japanese input, say) is the text being chosen: Enter
    // settles it, as everywhere else.
    QGuiApplication::inputMethod()->commit();
    // Returning true keeps the field from adding a line break.
    return true;
  }
  Q_EMIT enviar();
  return true;
}
