#pragma once

#include "data/base/json.h"
#include "sync/qb_sync.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class AppState;

// What the team's requests and pictures go with: the service's base
// address as the account's provider has it, and its key.
struct CredencialDaEquipe {
  QString baseUrl;
  QString chave;
  bool operator==(const CredencialDaEquipe &) const = default;
};

// The named arguments of `EquipeApi::pedir`.
struct OpcoesDaEquipe {
  std::optional<Json> corpo;
  std::optional<std::chrono::milliseconds> prazo;  // the whole exchange; 20 s
  std::optional<Consulta> query;
  // A connection of the caller's own, which it may cut (a long poll of a
  // screen that closes); held until the request is over. The shared one when none.
  std::shared_ptr<QNetworkAccessManager> cliente;
};

// Every request of the team space, through the service client under
// "/qb/equipe". The account's key is cached per account and base address;
// one HTTP client is shared by every request until `esquecer`.
class EquipeApi {
public:
  EquipeApi() = delete;

  // The state it reads the account from: the process's unless a test gives one.
  static AppState *&estado();
  // The signed-in account's id; nothing when nobody is signed in.
  static std::optional<QString> contaId();

  static QCoro::Task<Json> pedir(QByteArray metodo, QString caminho, OpcoesDaEquipe opcoes = {});
  // A GET whose answer is read whole, up to `teto` bytes, and left unparsed
  // for the caller to read on a worker; failures as `pedir`'s.
  static QCoro::Task<QByteArray> pedirBytes(QString caminho, OpcoesDaEquipe opcoes, qint64 teto);
  static QCoro::Task<std::optional<CredencialDaEquipe>> credencial();
  // The cached credential while it is the signed-in account's; never waits.
  static std::optional<CredencialDaEquipe> credencialEmCache();
  static void esquecer();

  // Where a room's attachment is fetched; empty for an id that cannot be a segment.
  static QUrl enderecoDoAnexo(const QString &baseUrl, const QString &salaId, const QString &anexoId);
  // A path the service gave ("foto") on the base's own origin: empty unless
  // it is a path (it begins with "/") and the key may go there.
  static QUrl enderecoNoServico(const QString &baseUrl, const QString &caminho);
  // GET with the account's key, on the base's origin only (a redirect is
  // followed only within it), the body at most `teto` bytes.
  static QCoro::Task<QByteArray> buscarComChave(CredencialDaEquipe credencial, QUrl url, qint64 teto,
                                                std::chrono::milliseconds prazo = std::chrono::seconds(20));

  static inline const QString kSemConta = QStringLiteral("Entre na sua conta Vexora para usar a Equipe.");
  static constexpr std::chrono::milliseconds kPrazo = std::chrono::seconds(20);
};
