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
  // A number, and an amount of money in cents, as the language writes them:
  // numero(1234.5, 1) is "1.234,5" in Portuguese, "1,234.5" in English.
  Q_INVOKABLE QString numero(double valor, int casas = 0) const;
  Q_INVOKABLE QString dinheiro(qint64 centavos, const QString &moeda = QStringLiteral("BRL")) const;
  QString codigo() const { return _codigo; }
  // Called after the lookup's language may have changed.
  void atualizar();

Q_SIGNALS:
  void codigoMudou();

private:
  IdiomaDaTela();
  QString _codigo;
};
