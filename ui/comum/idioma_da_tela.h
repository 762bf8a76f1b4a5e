#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The translation lookup as screens see it: Idioma.t("…") on every literal
// they show. Screens rebuild when the language changes (codigo).
class IdiomaDaTela : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Idioma)
  QML_SINGLETON
  Q_PROPERTY(QString codigo READ codigo NOTIFY codigoMudou)
public:
  static IdiomaDaTela &instance();
  static IdiomaDaTela *create(QQmlEngine *, QJSEngine *);

  Q_INVOKABLE QString t(const QString &fonte) const;
  // A count with its noun in agreement: contagem(1, "arquivo", "arquivos").
  Q_INVOKABLE QString contagem(qint64 n, const QString &um, const QString &varios) const;
  QString codigo() const { return _codigo; }
  // Called after the lookup's language may have changed.
  void atualizar();

Q_SIGNALS:
  void codigoMudou();

private:
  IdiomaDaTela();
  QString _codigo;
};
