#include "ui/comum/campo_de_senha_acessivel.h"

#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// TextInput.Normal; every other echo mode hides the text.
constexpr int ecoNormal = 0;

bool oculto(QObject *o) {
  return o && o->inherits("QQuickTextInput") && o->property("echoMode").toInt() != ecoNormal;
}

// The Accessible.name given in QML, from the attached object the item owns.
// Once accessibility is on, Qt marks that object a password edit and its
// name reads empty: the field then says its name in `nomeAcessivel` too.
QString nomeDado(QObject *o) {
  const QString proprio = o->property("nomeAcessivel").toString();
  if (!proprio.isEmpty()) return proprio;
  for (QObject *c : o->children())
    if (qstrcmp(c->metaObject()->className(), "QQuickAccessibleAttached") == 0) return c->property("name").toString();
  return {};
}

class CampoDeSenhaAcessivel : public QAccessibleObject {
public:
  explicit CampoDeSenhaAcessivel(QQuickItem *campo) : QAccessibleObject(campo) {}

  QQuickItem *campo() const { return static_cast<QQuickItem *>(object()); }
  QWindow *window() const override { return campo()->window(); }
  QAccessibleInterface *parent() const override {
    for (QQuickItem *p = campo()->parentItem(); p; p = p->parentItem())
      if (QAccessibleInterface *i = QAccessible::queryAccessibleInterface(p)) return i;
    return campo()->window() ? QAccessible::queryAccessibleInterface(campo()->window()) : nullptr;
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::EditableText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.editable = !campo()->property("readOnly").toBool();
    s.readOnly = !s.editable;
    s.passwordEdit = true;
    s.focusable = true;
    s.focused = campo()->hasActiveFocus();
    s.invisible = !campo()->isVisible();
    s.disabled = !campo()->isEnabled();
    return s;
  }
  QRect rect() const override {
    const QQuickItem *c = campo();
    if (!c->window()) return {};
    const QRectF r = c->mapRectToScene(QRectF(0, 0, c->width(), c->height()));
    return QRect(c->window()->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return nomeDado(object());
    return {};
  }
};

// The interface is kept once built: when the field shows or hides its text,
// it is dropped and the next question builds the right one.
class VigiaDoEco : public QObject {
  Q_OBJECT
public:
  static VigiaDoEco &instance() {
    static VigiaDoEco v;
    return v;
  }
  void vigiar(QObject *o) {
    if (o->property("_vexoraEcoVigiado").toBool()) return;
    o->setProperty("_vexoraEcoVigiado", true);
    const QMetaObject *mo = o->metaObject();
    const int sinal = mo->indexOfSignal("echoModeChanged(QQuickTextInput::EchoMode)");
    const int slot = metaObject()->indexOfSlot("mudou()");
    if (sinal >= 0 && slot >= 0) QObject::connect(o, mo->method(sinal), this, metaObject()->method(slot));
  }
public Q_SLOTS:
  void mudou() {
    if (QAccessibleInterface *i = QAccessible::queryAccessibleInterface(sender()))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
  }
};

QAccessibleInterface *fabrica(const QString &, QObject *o) {
  if (!o || !o->inherits("QQuickTextInput")) return nullptr;
  VigiaDoEco::instance().vigiar(o);
  if (!oculto(o)) return nullptr;
  return new CampoDeSenhaAcessivel(static_cast<QQuickItem *>(o));
}

} // namespace

void instalarCampoDeSenhaAcessivel() {
  static const bool feito = [] {
    QAccessible::installFactory(&fabrica);
    return true;
  }();
  (void)feito;
}

#include "campo_de_senha_acessivel.moc"
