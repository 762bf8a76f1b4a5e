#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/conta/login_social_ui.h"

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
  // Social sign-in: the providers of this device, and the two dialogs the
  // flow may open on the way (the terms, the proof of ownership).
  Q_PROPERTY(QStringList provedores READ provedores CONSTANT)
  Q_PROPERTY(QString termosTexto READ termosTexto NOTIFY mudou)
  Q_PROPERTY(QString provaTexto READ provaTexto NOTIFY mudou)
  Q_PROPERTY(QString provaEmail READ provaEmail NOTIFY mudou)
  Q_PROPERTY(bool provaTemSenha READ provaTemSenha NOTIFY mudou)
  Q_PROPERTY(bool provaCodigoEnviado READ provaCodigoEnviado NOTIFY mudou)
  Q_PROPERTY(bool provaEnviando READ provaEnviando NOTIFY mudou)
  Q_PROPERTY(QString provaErro READ provaErro NOTIFY mudou)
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

  QStringList provedores() const { return provedoresDoAparelho(); }
  Q_INVOKABLE static QString nomeDoProvedor(const QString &id) { return LoginSocial::nomeDoProvedor(id); }
  Q_INVOKABLE void entrarSocial(const QString &provedor) { _tarefas.iniciar(_entrarSocial(provedor)); }
  QCoro::Task<void> _entrarSocial(QString provedor);
  QString termosTexto() const { return _termosTexto; }
  QString provaTexto() const { return _prova.texto; }
  QString provaEmail() const { return _prova.email; }
  bool provaTemSenha() const { return _prova.temSenha; }
  bool provaCodigoEnviado() const { return _prova.codigoEnviado; }
  bool provaEnviando() const { return _prova.enviando; }
  QString provaErro() const { return _prova.erro; }
  // The terms dialog's answer (false also when it closed by a click outside).
  Q_INVOKABLE void responderTermos(bool criar) { _responder(criar); }
  // The proof dialog's confirmation: true (and the dialog closes) when the
  // field it stands on is complete.
  Q_INVOKABLE bool confirmarProva(const QString &senha, const QString &codigo);
  Q_INVOKABLE void cancelarProva() { _responder(QVariant()); }
  // A legal link of the terms dialog in the person's browser (http or https
  // only); whether it opened.
  Q_INVOKABLE static bool abrirLink(const QString &endereco);
  Q_INVOKABLE void mandarCodigo() { _tarefas.iniciar(_mandarCodigo()); }
  QCoro::Task<void> _mandarCodigo();
  // The dialogs as the flow sees them.
  DialogosDoLoginSocial _dialogos();

Q_SIGNALS:
  void mudou();
  // Signed in: the screen closes.
  void concluida();
  void linkMandado();
  void pedirTermos();
  void pedirProva();
  // The flow ended while a dialog was open (the screen closes it).
  void dialogoEncerrado();

private:
  bool _criando = false;
  bool _ocupado = false;
  bool _termos = false;
  QString _erro;
  QString _termosTexto;
  struct Prova {
    QString texto, email, erro;
    bool temSenha = false, codigoEnviado = false, enviando = false;
    std::function<QCoro::Task<void>()> mandar;
  } _prova;
  struct Pergunta;
  std::shared_ptr<Pergunta> _pergunta;
  QCoro::Task<QVariant> _perguntar();
  void _responder(const QVariant &v);
  TarefasDaTela _tarefas;
};
