#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// One provider card of the settings: what it shows of its stored profile,
// and "Atualizar modelos" with its busy flag and last error.
class CartaoDeProvedorState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString perfilId READ perfilId WRITE definirPerfilId NOTIFY mudou)
  Q_PROPERTY(bool existe READ existe NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString estadoDoProvedor READ estadoDoProvedor NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoEstado READ rotuloDoEstado NOTIFY mudou)
  Q_PROPERTY(bool emUso READ emUso NOTIFY mudou)
  Q_PROPERTY(bool daCasa READ daCasa NOTIFY mudou)
  Q_PROPERTY(QString marca READ marca NOTIFY mudou)
  Q_PROPERTY(QVariantList fichas READ fichas NOTIFY mudou)
  Q_PROPERTY(int alem READ alem NOTIFY mudou)
  Q_PROPERTY(QString legenda READ legenda NOTIFY mudou)
  Q_PROPERTY(QString runtimeId READ runtimeId NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)

public:
  explicit CartaoDeProvedorState(QObject *parent = nullptr);

  QString perfilId() const { return _id; }
  void definirPerfilId(const QString &id);
  bool existe() const;
  QString titulo() const;
  QString estadoDoProvedor() const;
  QString rotuloDoEstado() const;
  bool emUso() const;
  bool daCasa() const;
  QString marca() const;
  QVariantList fichas() const;
  int alem() const;
  QString legenda() const;
  // The official tool whose version block the card shows; empty for others.
  QString runtimeId() const;
  bool ocupado() const { return _ocupado; }
  QString erro() const { return _erro; }

  Q_INVOKABLE void atualizar() { _tarefas.iniciar(_atualizar()); }
  QCoro::Task<void> _atualizar();

Q_SIGNALS:
  void mudou();

private:
  QString _id;
  bool _ocupado = false;
  QString _erro;
  TarefasDaTela _tarefas;
};
