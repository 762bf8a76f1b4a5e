#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace marcas {

// The visible marks (MarcaAdmin) whose text reads as a name the icon set
// lacks: drawn as a bare word instead of an icon.
inline QStringList semIcone(QQuickWindow *janela) {
  static const QRegularExpression nome(QStringLiteral("^[a-z][A-Za-z]+$"));
  QStringList r;
  const std::function<void(QQuickItem *)> ver = [&](QQuickItem *i) {
    if (!i->isVisible()) return;
    const QVariant doConjunto = i->property("_doConjunto");
    const QString icone = i->property("icone").toString();
    if (doConjunto.isValid() && !doConjunto.toBool() && nome.match(icone).hasMatch()) r << icone;
    for (QQuickItem *f : i->childItems()) ver(f);
  };
  ver(janela->contentItem());
  r.removeDuplicates();
  return r;
}

} // namespace marcas
