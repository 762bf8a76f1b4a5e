#pragma once

#include "sync/login_social.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <optional>

// The providers this device offers for signing in, in order.
QStringList provedoresDoAparelho();
// A failure's text as the sign-in screen shows it ("Exception: " removed).
QString textoDaFalhaSocial(std::exception_ptr falha);

// What the ownership-proof dialog is opened with.
struct ProvaDeDono {
  QString provedor;
  QString emailMascarado;
  QStringList metodos;
  // Asks the service to mail a six-digit code.
  std::function<QCoro::Task<void>()> mandarCodigo;
  QString erroInicial;
};

// The screen's side of the flow: whether it went, and its two dialogs (the
// terms: true to create the account; the proof: {"senha"} or {"codigo"},
// nothing when closed).
struct DialogosDoLoginSocial {
  std::function<bool()> telaSumiu;
  std::function<QCoro::Task<bool>(QString email)> termos;
  std::function<QCoro::Task<std::optional<QVariantMap>>(ProvaDeDono)> prova;
};

// A provider login turned into a session: the browser, then up to six trades
// with the service, asking for the terms or for proof on the way. None when
// the person gave up or the screen went.
QCoro::Task<std::optional<QbSessao>> fluxoLoginSocial(DialogosDoLoginSocial d, QString base, QString provedor,
                                                      bool aceitou, bool criando);

// The linked-logins panel of the profile: the account's Google and Facebook
// logins (Apple only while linked), each linked or unlinked in the browser.
class LoginsVinculadosState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QStringList linhas READ linhas NOTIFY mudou)

public:
  explicit LoginsVinculadosState(QObject *parent = nullptr);
  bool carregando() const { return !_vinculos.has_value(); }
  QString ocupado() const { return _ocupado; }
  // "apple" (only when linked), "google", "facebook".
  QStringList linhas() const;
  Q_INVOKABLE bool conectado(const QString &provedor) const;
  Q_INVOKABLE QString subtitulo(const QString &provedor) const;
  Q_INVOKABLE static QString nome(const QString &provedor) { return LoginSocial::nomeDoProvedor(provedor); }
  // The unlink confirmation's text.
  Q_INVOKABLE static QString textoDoDesvinculo(const QString &provedor);

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  Q_INVOKABLE void vincular(const QString &provedor) { _tarefas.iniciar(_vincular(provedor)); }
  Q_INVOKABLE void desvincular(const QString &provedor) { _tarefas.iniciar(_desvincular(provedor)); }

  QCoro::Task<void> _carregar();
  QCoro::Task<void> _vincular(QString provedor);
  QCoro::Task<void> _desvincular(QString provedor);

  // The account-linked profile's base and key (through the account hooks).
  QCoro::Task<std::pair<QString, QString>> _contaLigada();

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  std::optional<Json> _vinculos;
  QString _ocupado;
  TarefasDaTela _tarefas;
};
