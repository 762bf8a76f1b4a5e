#pragma once

#include "tools/servico/equipe_falsa.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

// Social sign-in and the provider-pairing mailbox of the account stand-in:
//   POST /qb/social/iniciar {"app", "provider", "purpose"} → {"state", "poll_key", "url"}
//   POST /qb/social/estado {"state", "poll_key"} → {"status"[, "message"]}
//   GET  /social/autorizar?state=…[&decisao=permitir|recusar]: the provider's
//        page ("Permitir", "Recusar"), which marks the state "done" or "error"
//   POST /qb/auth/social {state, poll_key, mode, accepted, senha?, codigo?,
//        enviar_codigo?} → a session, {"codigo_enviado": true}, or
//        "account_not_found", "link_required", "invalid_credentials",
//        "invalid_code", "terms_required"
//   GET  /qb/conta/social, POST …/vincular {state, poll_key}, POST
//        …/desvincular {"provider"} (the account's key) → the link map
//   POST /qb/pareamento {"id", "token"}, GET|DELETE /qb/pareamento/{id}
//        (no key; 409 "pairing_id_taken", 404 "pairing_not_found"; a box
//        lasts 120 s)
// The provider's login gives the e-mail of `emailDoProvedor`.
class SocialFalso {
public:
  using Saida = EquipeFalsa::Saida;

  // The account service behind it (servico_da_conta.cpp assigns them).
  struct Contas {
    std::function<QString(const QString &email)> idPorEmail;  // empty when none
    std::function<bool(const QString &id)> temSenha;
    std::function<bool(const QString &id, const QString &senha)> senhaConfere;
    std::function<QString(const QString &email)> criar;  // the new account's id
    std::function<QJsonObject(const QString &id)> sessao;
    std::function<qint64()> agoraMs;
    std::function<QString()> raiz;  // "http://127.0.0.1:<port>"
  } contas;

  QHash<QString, QString> emailDoProvedor{{QStringLiteral("google"), QStringLiteral("ana@gmail.example")},
                                          {QStringLiteral("facebook"), QStringLiteral("ana@facebook.example")}};
  // How long an authorisation may wait for the person.
  qint64 validadeDoEstadoMs = 600'000;
  // Told the six-digit code the e-mail would carry (the program prints it).
  std::function<void(const QString &email, const QString &codigo)> aoMandarCodigo;

  // ---- control -------------------------------------------------------------
  // The last code sent to that e-mail; empty when none.
  QString codigoDe(const QString &email) const { return _codigos.value(email.trimmed().toLower()); }
  // Decides a pending authorisation as the provider's page would.
  bool decidir(const QString &state, bool permitir);
  QStringList estados() const { return _estados.keys(); }
  QString statusDe(const QString &state) const;
  // The logins linked to an account: provider → e-mail.
  QHash<QString, QString> vinculosDe(const QString &contaId) const { return _vinculos.value(contaId); }
  void vincular(const QString &contaId, const QString &provedor, const QString &email);
  // Mailbox ids held now (expired ones gone).
  QStringList caixas();

  // `segmentos` under "/qb"; `contaId` the key's account, empty without one.
  Saida atender(const QByteArray &metodo, const QStringList &segmentos, const QJsonObject &corpo,
                const QString &contaId);
  // "/social/autorizar" with its query.
  Saida pagina(const QByteArray &consulta);

private:
  struct Estado {
    QString pollKey, provedor, proposito, status = QStringLiteral("pending");
    qint64 criadoEm = 0;
  };
  struct Caixa {
    QString token;
    qint64 expiraEm = 0;
  };
  Estado *_credencial(const QJsonObject &corpo);
  Saida _entrar(const QJsonObject &corpo);
  Saida _mapa(const QString &contaId) const;
  Saida _pareamento(const QByteArray &metodo, const QStringList &s, const QJsonObject &corpo);
  QString _donoDoLogin(const QString &provedor, const QString &email) const;
  qint64 _agora() const;
  QHash<QString, Estado> _estados;
  QHash<QString, QString> _codigos;                   // e-mail → code
  QHash<QString, QHash<QString, QString>> _vinculos;  // account → provider → e-mail
  QHash<QString, Caixa> _caixas;
};
