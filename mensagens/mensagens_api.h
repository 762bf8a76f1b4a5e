#pragma once

#include "data/base/json.h"
#include "sync/qb_sync.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// What the messenger takes from the signed-in account and this device,
// assigned once by the program's wiring (and by each test).
struct GanchosDoMensageiro {
  struct Provedor {
    QString id, baseUrl;
  };
  // The signed-in service account's id; none when signed out.
  std::function<std::optional<QString>()> minhaConta;
  // The provider profile linked to the account; none when signed out.
  std::function<std::optional<Provedor>()> provedor;
  // That profile's key; empty when none is kept.
  std::function<QCoro::Task<QString>(QString perfilId)> chaveDe;
  // This device's id, made on first use.
  std::function<QCoro::Task<QString>()> idDoAparelho;
  // Calls `aoMudar` after every change of the application state.
  std::function<QMetaObject::Connection(QObject *contexto, std::function<void()> aoMudar)> ouvir;
};

struct CredencialDeMensagens {
  QString baseUrl, chave;
  bool operator==(const CredencialDeMensagens &) const = default;
};

struct OpcoesDeMensagens {
  std::optional<Json> corpo;
  std::optional<std::chrono::milliseconds> prazo;  // 25 s
  std::optional<Consulta> query;
  // In place of `corpo`: JSON text already written, sent as it is.
  std::optional<QByteArray> corpoEscrito;
};

// Every request of the messenger, through the service client under
// "/qb/mensagens": the credential is cached per account and base address,
// and one HTTP client carries the reads until `esquecer`.
class MensagensApi {
public:
  MensagensApi() = delete;

  static GanchosDoMensageiro &ganchos();

  static QCoro::Task<Json> pedir(QByteArray metodo, QString caminho, OpcoesDeMensagens opcoes = {});
  static QCoro::Task<std::optional<CredencialDeMensagens>> credencial();
  static void esquecer();
  static QCoro::Task<QByteArray> baixarMidia(QString contaId, QString midiaId);

  // "/conta/<account>" with the id as one percent-encoded segment.
  static QString caminhoDaConta(const QString &contaId);

  static constexpr std::chrono::milliseconds kPrazo = std::chrono::seconds(25);
  static constexpr std::chrono::milliseconds kPrazoDaMidia = std::chrono::seconds(60);
  // The platform's largest document.
  static inline qint64 tetoDaMidia = qint64(100) << 20;  // tests shrink it
};

// The sentence a screen or a tool shows for a failure of the messenger.
QString textoDoErroDeMensagens(const std::exception &e);
QString textoDoErroDeMensagens(std::exception_ptr e);
