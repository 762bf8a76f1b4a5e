#pragma once

// Sealing and proofs of the executor channel's payloads, all derived from the
// pairing's shared secret: AES-256-GCM (12-byte nonce, 16-byte tag, no
// associated data) under SHA-256(cipher label + secret), HMAC-SHA256 under
// SHA-256(proof label + secret). Nothing is stored.

#include "data/base/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// An envelope that could not be opened for a reason other than its format:
// the tag did not authenticate, or a base64 text or the nonce was malformed.
// Its text never holds the secret or the plaintext.
class FalhaDaCifraDoCanal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct EnvelopeDoCanal {
  QString ciphertext;  // base64url of the sealed bytes and the tag, unpadded
  QString nonce;       // base64url of the 12-byte nonce, unpadded
};

class CanalExecutorCrypto {
public:
  // The two labels the service and the paired panel derive the same keys
  // with; they must stay equal to theirs.
  static inline const QByteArray kRotuloDaChaveDeCifra = QByteArrayLiteral("vexora-executor-channel-enc");
  static inline const QByteArray kRotuloDaChaveDeProva = QByteArrayLiteral("vexora-executor-channel-mac");

  static QCoro::Task<EnvelopeDoCanal> cifrar(Json objeto, QString segredo);
  // ErroDeFormato "envelope inválido" (fewer than 17 bytes) or "payload
  // inválido" (not a JSON object); FalhaDaCifraDoCanal otherwise.
  static QCoro::Task<Json> decifrar(QString nonce, QString ciphertext, QString segredo);
  // Lower-case hexadecimal, 64 characters.
  static QString prova(const QString &texto, const QString &segredo);
  static QString digestCifrado(const QString &ciphertext);

  static QByteArray _chaveCifra(const QString &segredo);
  static QByteArray _chaveProva(const QString &segredo);
  static QByteArray _digest(const QByteArray &rotulo, const QString &segredo);
  static QString _b64(const QByteArray &bytes);
  // FalhaDaCifraDoCanal on a text that is not base64url.
  static QByteArray _unb64(const QString &texto);
  // The one reading of base64url: "=" added up to a multiple of four, then
  // decoded strictly; none for a text that is still not base64.
  static std::optional<QByteArray> _deB64(const QString &texto);

  // The synchronous halves, for callers that are not coroutines.
  static EnvelopeDoCanal _selar(const QByteArray &claro, const QString &segredo);
  static QByteArray _abrir(const QByteArray &nonce, const QByteArray &selado, const QString &segredo);
};
