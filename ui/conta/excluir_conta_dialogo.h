#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The deletion request: the password goes in the one request and nowhere
// else; a refusal keeps the dialog open with the service's sentence.
class ExcluirContaState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
public:
  explicit ExcluirContaState(QObject *parent = nullptr) : QObject(parent) {}
  bool ocupado() const { return _ocupado; }
  QString erro() const { return _erro; }
  Q_INVOKABLE void excluir(const QString &senha) { _tarefas.iniciar(_excluir(senha)); }
  Q_INVOKABLE void limpar() {
    _erro.clear();
    Q_EMIT mudou();
  }
  QCoro::Task<void> _excluir(QString senha);

Q_SIGNALS:
  void mudou();
  // The service took it: the dialog closes with yes.
  void aceita();

private:
  bool _ocupado = false;
  QString _erro;
  TarefasDaTela _tarefas;
};
