/*
 * Finds an object's identity by climbing from it to the first ancestor whose attached scope holds
 * a non-empty one.
 */
#include "ui/mensagem/escopo_da_sanfona.h"

#include <QQuickItem>

void EscopoDaSanfonaAnexo::definirIdentidade(const QString &i) {
  if (i == _identidade) return;
  _identidade = i;
  Q_EMIT identidadeMudou();
}

QString EscopoDaSanfonaAnexo::de() const { return EscopoDaSanfona::de(parent()); }

QString EscopoDaSanfona::de(const QObject *o) {
  while (o) {
    if (auto *a = qobject_cast<EscopoDaSanfonaAnexo *>(
            qmlAttachedPropertiesObject<EscopoDaSanfona>(const_cast<QObject *>(o), false));
        a && !a->identidade().isEmpty())
      return a->identidade();
    // Items climb by visual parent; other objects, and items without one, fall back to the QObject
    // parent.
    const auto *item = qobject_cast<const QQuickItem *>(o);
    o = item && item->parentItem() ? static_cast<const QObject *>(item->parentItem()) : o->parent();
  }
  return {};
}
