#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The credit statement: the balance and the movements, read once per load;
// a load started later wins over one still under way.
class CreditosPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString saldo READ saldoTexto NOTIFY mudou)
  Q_PROPERTY(bool negativo READ negativo NOTIFY mudou)
  Q_PROPERTY(QVariantList extrato READ extrato NOTIFY mudou)
public:
  explicit CreditosPageState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QString saldoTexto() const;
  bool negativo() const { return _saldo < 0; }
  QVariantList extrato() const { return _extrato; }
  qint64 saldoCentavos() const { return _saldo; }

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  QCoro::Task<void> _carregar();

  // More movements than this are not shown.
  static constexpr int kMaisMovimentos = 20000;

Q_SIGNALS:
  void mudou();

private:
  bool _carregando = true;
  QString _erro;
  qint64 _saldo = 0;
  QVariantList _extrato;
  qint64 _geracao = 0;
  TarefasDaTela _tarefas;
};
