/*
 * Turns a JSON object into a sealed text pair and back, and computes hexadecimal proofs and
 * digests for the same channel. cifrar serialises the object and hands it to _selar; decifrar
 * undoes the base64url, calls _abrir and parses the plaintext. Keys are recomputed by _digest on
 * each use, so the methods share no state and need no order of calls. In decifrar, encoding and
 * cryptographic failures leave as FalhaDaCifraDoCanal, a bad size or payload as ErroDeFormato.
 */
#include "core/ferramentas/canal_executor_crypto.h"

#include "data/base/cripto.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QStringDecoder>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

constexpr int kNonce = 12;
constexpr int kEtiqueta = 16;

const unsigned char *u(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

} // namespace

// The label goes in front of the secret, so one secret gives two different 32-byte keys and a
// proof never uses the encryption key.
QByteArray CanalExecutorCrypto::_digest(const QByteArray &rotulo, const QString &segredo) {
  const QByteArray entrada = rotulo + segredo.toUtf8();
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(entrada.constData(), size_t(entrada.size()), md, &n, EVP_sha256(), nullptr) != 1)
    throw FalhaDaCifraDoCanal("sha-256 falhou");
  return QByteArray(reinterpret_cast<const char *>(md), int(n));
}

QByteArray CanalExecutorCrypto::_chaveCifra(const QString &segredo) { return _digest(kRotuloDaChaveDeCifra, segredo); }
QByteArray CanalExecutorCrypto::_chaveProva(const QString &segredo) { return _digest(kRotuloDaChaveDeProva, segredo); }

QString CanalExecutorCrypto::_b64(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> CanalExecutorCrypto::_deB64(const QString &texto) {
  // A character outside Latin-1 turns into "?", one inside it above ASCII
  // stays itself: neither is base64, and the decoding below refuses both.
  QByteArray t = texto.toLatin1();
  while (t.size() % 4 != 0) t.append('=');
  // Seventeen sealed bytes travel as 23 characters and get one "=" back; five characters would get
  // three, which the strict decoder refuses.
  auto r = QByteArray::fromBase64Encoding(t, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  return std::move(r.decoded);
}

QByteArray CanalExecutorCrypto::_unb64(const QString &texto) {
  std::optional<QByteArray> r = _deB64(texto);
  if (!r) throw FalhaDaCifraDoCanal("base64 inválido");
  return std::move(*r);
}

EnvelopeDoCanal CanalExecutorCrypto::_selar(const QByteArray &claro, const QString &segredo) {
  try {
    // The nonce must be fresh on each call: the key is the same for every message under one
    // secret, and GCM loses its protection when a key and nonce pair repeats.
    const QByteArray nonce = cripto::aleatorio(kNonce);
    return EnvelopeDoCanal{_b64(cripto::selarGcm(_chaveCifra(segredo), nonce, claro)), _b64(nonce)};
  } catch (const cripto::FalhaDoPrimitivo &e) {
    throw FalhaDaCifraDoCanal(e.what());
  }
}

QByteArray CanalExecutorCrypto::_abrir(const QByteArray &nonce, const QByteArray &selado, const QString &segredo) {
  // Empty text decodes to zero bytes without an error, so _unb64 does not stop it.
  if (nonce.isEmpty()) throw FalhaDaCifraDoCanal("nonce inválido");
  std::optional<QByteArray> claro;
  try {
    claro = cripto::abrirGcm(_chaveCifra(segredo), nonce, selado);
  } catch (const cripto::FalhaDoPrimitivo &e) {
    throw FalhaDaCifraDoCanal(e.what());
  }
  if (!claro) throw FalhaDaCifraDoCanal("o envelope não autenticou");
  return std::move(*claro);
}

QCoro::Task<EnvelopeDoCanal> CanalExecutorCrypto::cifrar(Json objeto, QString segredo) {
  co_return _selar(QByteArray::fromStdString(json::texto(objeto)), segredo);
}

QCoro::Task<Json> CanalExecutorCrypto::decifrar(QString nonce, QString ciphertext, QString segredo) {
  const QByteArray selado = _unb64(ciphertext);
  // Sixteen bytes would be a tag with no ciphertext. This runs before the nonce is decoded, so a
  // short envelope gives ErroDeFormato whatever the nonce holds.
  if (selado.size() < kEtiqueta + 1) throw ErroDeFormato(QStringLiteral("envelope inválido"));
  const QByteArray claro = _abrir(_unb64(nonce), selado, segredo);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString texto = utf8.decode(claro);
  // The decoder replaces bad bytes instead of stopping, and hasError means something only after
  // the conversion above; without it, altered text could still parse.
  const std::optional<Json> j = utf8.hasError() ? std::nullopt : json::ler(texto);
  if (!j || !j->is_object()) throw ErroDeFormato(QStringLiteral("payload inválido"));
  co_return *j;
}

// The HMAC covers the exact UTF-8 bytes, so the same JSON with different spacing gives another
// proof.
QString CanalExecutorCrypto::prova(const QString &texto, const QString &segredo) {
  const QByteArray chave = _chaveProva(segredo);
  const QByteArray dados = texto.toUtf8();
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), chave.constData(), int(chave.size()), u(dados), size_t(dados.size()), md, &n))
    throw FalhaDaCifraDoCanal("hmac falhou");
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(n)).toHex());
}

// Hashes the base64url characters themselves, not the bytes they decode to.
QString CanalExecutorCrypto::digestCifrado(const QString &ciphertext) {
  const QByteArray ascii = ciphertext.toLatin1();
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(ascii.constData(), size_t(ascii.size()), md, &n, EVP_sha256(), nullptr);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(n)).toHex());
}
