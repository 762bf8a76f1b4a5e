#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The Obsidian card's state: connecting a vault folder, testing it and
// disconnecting it.
class CartaoObsidianState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudou)
  Q_PROPERTY(bool configurado READ configurado NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
public:
  explicit CartaoObsidianState(QObject *parent = nullptr) : QObject(parent) {}
  bool ocupado() const { return _ocupado; }
  QString mensagem() const { return _mensagem; }
  bool configurado() const;
  QString nome() const;

  Q_INVOKABLE void escolher();
  Q_INVOKABLE void testar();
  Q_INVOKABLE void desconectar();

Q_SIGNALS:
  void mudou();
  // A vault was connected or disconnected.
  void trocou();

private:
  QCoro::Task<void> _escolher();
  QCoro::Task<void> _testar();
  QCoro::Task<void> _desconectar();
  bool _ocupado = false;
  QString _mensagem;
  TarefasDaTela _tarefas;
};
