#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The preview page's state: loading, shown (`pronto`) or failed (`erro`),
// once. A view that cannot start gets one installation of its runtime,
// where the platform has one, and one more try.
class EstadoDaPrevia : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool pronto READ pronto NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  // Raised when the view is to be made anew.
  Q_PROPERTY(int geracao READ geracao NOTIFY mudou)

public:
  explicit EstadoDaPrevia(QObject *parent = nullptr) : QObject(parent) {}
  bool pronto() const { return _pronto; }
  QString erro() const { return _erro; }
  int geracao() const { return _geracao; }

  Q_INVOKABLE void carregou();
  Q_INVOKABLE void falhou(const QString &motivo);

Q_SIGNALS:
  void mudou();

private:
  bool _pronto = false;
  QString _erro;
  int _geracao = 0;
  bool _instalacaoTentada = false;
};
