#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>

// The sign-in and sign-up screen: the form's three checks, the call to the
// account service, the failure's sentence and the forgotten-password link.
// The password is an argument of the one call that sends it: the screen
// keeps no copy of it.
class ContaPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool criando READ criando WRITE definirCriando NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool termosAceitos MEMBER _termos NOTIFY mudou)
public:
  explicit ContaPageState(QObject *parent = nullptr) : QObject(parent) {}
  bool criando() const { return _criando; }
  void definirCriando(bool v);
  bool ocupado() const { return _ocupado; }
  QString erro() const { return _erro; }

  // Whitespace removed, lower case.
  static QString emailLimpo(const QString &email);
  // The sentence a failed sign-in or sign-up shows.
  static QString mensagemDeFalha(std::exception_ptr falha);

  Q_INVOKABLE void enviar(const QString &nome, const QString &email, const QString &senha, const QString &convite) {
    _tarefas.iniciar(_enviar(nome, email, senha, convite));
  }
  Q_INVOKABLE void alternarModo();
  // The account site's page at that path ("/termos/", "/privacidade/").
  Q_INVOKABLE static QString enderecoLegal(const QString &caminho);
  // The forgotten-password link for that address; the confirmation follows
  // whatever the service answered.
  Q_INVOKABLE void esqueci(const QString &email) { _tarefas.iniciar(_esqueci(email)); }
  QCoro::Task<void> _enviar(QString nome, QString email, QString senha, QString convite);
  QCoro::Task<void> _esqueci(QString email);

Q_SIGNALS:
  void mudou();
  // Signed in: the screen closes.
  void concluida();
  void linkMandado();

private:
  bool _criando = false;
  bool _ocupado = false;
  bool _termos = false;
  QString _erro;
  TarefasDaTela _tarefas;
};
