#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The identity an enclosing item hands the work cards inside it, so that a
// card rebuilt under the same block finds its remembered open state.
class EscopoDaSanfonaAnexo : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString identidade READ identidade WRITE definirIdentidade NOTIFY identidadeMudou)
public:
  using QObject::QObject;
  QString identidade() const { return _identidade; }
  // Tells dependents only when the identity really changes.
  void definirIdentidade(const QString &i);
  // The identity of the nearest enclosing scope (the item's own included),
  // read once: the caller is not told of later changes.
  Q_INVOKABLE QString de() const;
Q_SIGNALS:
  void identidadeMudou();

private:
  QString _identidade;
};

class EscopoDaSanfona : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("só como propriedade anexa")
  QML_ATTACHED(EscopoDaSanfonaAnexo)
public:
  static EscopoDaSanfonaAnexo *qmlAttachedProperties(QObject *o) { return new EscopoDaSanfonaAnexo(o); }
  // Up the visual parents of `item`; empty when no scope encloses it.
  static QString de(const QObject *item);
};
