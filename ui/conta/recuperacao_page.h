#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QbSync;

// The recovery e-mail: read, a code sent to a new address, the code
// confirmed, the address removed. A removal clears the page only once the
// service took it.
class RecuperacaoPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(bool removendo READ removendo NOTIFY mudou)
  Q_PROPERTY(QString endereco READ endereco NOTIFY mudou)
  Q_PROPERTY(bool confirmado READ confirmado NOTIFY mudou)
  Q_PROPERTY(bool aguardandoCodigo READ aguardandoCodigo NOTIFY mudou)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudou)
public:
  explicit RecuperacaoPageState(QObject *parent = nullptr) : QObject(parent) {}
  bool carregando() const { return _carregando; }
  bool ocupado() const { return _ocupado; }
  bool removendo() const { return _removendo; }
  QString endereco() const { return _endereco; }
  bool confirmado() const { return _confirmado; }
  bool aguardandoCodigo() const { return _aguardando; }
  QString mensagem() const { return _mensagem; }

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  Q_INVOKABLE void mandarCodigo(const QString &email) { _tarefas.iniciar(_mandarCodigo(email)); }
  Q_INVOKABLE void confirmar(const QString &codigo) { _tarefas.iniciar(_confirmar(codigo)); }
  // After the person said yes to the removal.
  Q_INVOKABLE void remover() { _tarefas.iniciar(_remover()); }
  // Back to the form, filled with the confirmed address; nothing is sent.
  Q_INVOKABLE void trocar();

  QCoro::Task<void> _carregar();
  QCoro::Task<void> _mandarCodigo(QString email);
  QCoro::Task<void> _confirmar(QString codigo);
  QCoro::Task<void> _remover();

Q_SIGNALS:
  void mudou();
  // The form's fields take these texts.
  void preencherEmail(const QString &texto);
  void limparCodigo();

private:
  bool _carregando = true;
  bool _ocupado = false;
  bool _removendo = false;
  QString _endereco;
  bool _confirmado = false;
  bool _aguardando = false;
  QString _mensagem;
  TarefasDaTela _tarefas;
};
