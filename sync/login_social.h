#pragma once

#include "data/base/json.h"
#include "sync/qb_sync.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

// A failure of social sign-in: a code the screens act on ("account_not_found",
// "link_required", …), the person's sentence and the service's "error" object.
class ErroLoginSocial : public std::exception {
public:
  ErroLoginSocial(QString tipo, QString mensagem, Json erro = Json::object());
  QString tipo;
  QString mensagem;
  Json erro;
  // The account's e-mail as the service masked it; empty when absent.
  QString emailMascarado() const;
  // How the person may prove the account is theirs ("senha", "codigo").
  QStringList metodos() const;
  const char *what() const noexcept override { return _texto.c_str(); }

private:
  std::string _texto;
};

// The sign-in screen went while the browser was still out: the flow ends
// with nothing to show.
class LoginSocialCancelado : public std::exception {
public:
  const char *what() const noexcept override { return "login social cancelado"; }
};

// What the service gave when a browser authorisation started; the service
// trades it for a session once the person allowed it. Never stored.
struct CredencialSocial {
  QString state;
  QString pollKey;
  Json toJson() const;
};

// Sign-in, sign-up and linked logins through Google or Facebook in the
// person's own browser: static calls, one HTTP connection each.
class LoginSocial {
public:
  // The outside world of the browser wait: the system's URL opener (whether
  // it opened), the pause between two polls and the clock they are measured
  // on. app/ assigns the opener; tests give a clock that runs at once.
  struct Ganchos {
    std::function<bool(const QUrl &)> abrirNoNavegador = [](const QUrl &) { return false; };
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> esperar;
    std::function<qint64()> agoraMs;
    // How long one request may take before it fails with "timeout".
    std::chrono::milliseconds limiteDoPedido{30'000};
  };
  static Ganchos &ganchos();

  static constexpr std::chrono::milliseconds kIntervalo{2'000};
  static constexpr std::chrono::milliseconds kLimiteDaEspera{540'000};

  // "google" → "Google", "facebook" → "Facebook", "apple" → "Apple".
  static QString nomeDoProvedor(const QString &provedor);

  // `cancelado` is asked between polls: true ends with LoginSocialCancelado.
  static QCoro::Task<CredencialSocial> credencial(QString base, QString provedor,
                                                  QString purpose = QStringLiteral("login"),
                                                  std::function<bool()> cancelado = {});
  static QCoro::Task<CredencialSocial> pelonavegador(QString base, QString provedor, QString purpose,
                                                     std::function<bool()> cancelado = {});
  static QCoro::Task<CredencialSocial> apple();

  struct Entrada {
    bool criar = false;
    bool aceitou = false;
    QString senha;
    QString codigo;
    bool enviarCodigo = false;
  };
  // A session, or none when the service only mailed a code.
  static QCoro::Task<std::optional<QbSessao>> entrar(QString base, CredencialSocial credencial, Entrada e);

  // provider id → {"conectado", "email"}.
  static QCoro::Task<Json> vinculos(QString base, QString chave);
  static QCoro::Task<Json> vincular(QString base, QString chave, CredencialSocial credencial);
  static QCoro::Task<Json> desvincular(QString base, QString chave, QString provedor);

  static QCoro::Task<QString> _estado(QString base, CredencialSocial credencial);
  static QCoro::Task<Json> _post(QString base, QString caminho, Json corpo, QString apiKey = {},
                                 QByteArray method = "POST");
  static QString _base(const QString &url);
  // Only https, or http to this computer, may reach the browser.
  static bool _enderecoAceito(const QUrl &url);
};
