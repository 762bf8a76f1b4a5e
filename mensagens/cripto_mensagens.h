#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <stdexcept>

class Store;

// An envelope of the queue that can never be opened; without detail.
class EnvelopeInvalido : public std::runtime_error {
public:
  EnvelopeInvalido() : std::runtime_error("envelope cifrado inválido") {}
};

// The messenger's two sealing forms: the queue's envelope, sealed by the
// service to this device's X25519 key, and the local seal of the store's
// texts under the store key.
class CriptoMensagens {
public:
  CriptoMensagens() = delete;

  // The salt of the envelope key; the service seals with the same.
  static inline const QByteArray kRotulo = QByteArrayLiteral("dezira-boletins/w42");

  static QCoro::Task<Json> abrirEnvelope(QString aparelho, QString envelope, QByteArray privada);
  static QCoro::Task<QByteArray> publicaDe(QByteArray privada);
  static QCoro::Task<QString> selarLocal(QByteArray chave, QString texto);
  static QCoro::Task<QString> abrirLocal(QByteArray chave, QString selado);
  static QByteArray aleatorio(int n);

  // The synchronous cores, for the store's worker thread.
  static Json _abrirEnvelope(const QString &aparelho, const QString &envelope, const QByteArray &privada);
  static QString _selarLocal(const QByteArray &chave, const QString &texto);
  // ErroDeFormato for a text that is not base64url.
  static QString _abrirLocal(const QByteArray &chave, const QString &selado);
};

// Where the 32-byte secrets are read and, when the vault refuses them,
// kept: the store of preferences (its vault) and the folder of the files.
struct CofreDasMensagens {
  Store *store = nullptr;  // none: the vault counts as unavailable
};

// A 32-byte secret under `nome` in the vault, made once; the vault's
// refusal falls back to `arquivo` (owner-only). ErroDeEstado "cofre do
// sistema indisponível agora" while the vault cannot be read and no file
// holds it.
QCoro::Task<QByteArray> segredo32DoAparelho(CofreDasMensagens cofre, QString nome, QString arquivo);
