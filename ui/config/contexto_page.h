#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// 950, 12k, 12.5k, 128k, 1.0M: a point, one decimal unless whole.
QString numeroCurto(qint64 n);

// The page "Contexto" (`_ContextoPageState`): every value read again at
// each notification of the application state.
class ContextoState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)
  Q_PROPERTY(QString explicacao READ explicacao NOTIFY mudou)
  Q_PROPERTY(bool podeResumir READ podeResumir NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  // The row destination of the provider's page; empty hides the button.
  Q_PROPERTY(QString paginaDoProvedor READ paginaDoProvedor NOTIFY mudou)
public:
  explicit ContextoState(QObject *parent = nullptr);
  // id, icone, rotulo, valor.
  QVariantList linhas() const;
  QString explicacao() const;
  bool podeResumir() const;
  bool ocupado() const { return _ocupado; }
  QString paginaDoProvedor() const;
  Q_INVOKABLE void resumirAgora();

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _resumirAgora();
  bool _ocupado = false;
};
