/*
 * Derives a PDF's file key from the empty user password and decrypts stream bytes with it.
 * `CifraPdf::abrir` proves the password against the stored U value before it hands out an object.
 * `decifrar` then uses the key as it is for AES-256, or mixes in the object's number and
 * generation for RC4 and AES-128. Both rest on `cifrar`, the one wrapper around OpenSSL, which
 * reports failure as nullopt.
 */
#include "core/documentos/pdf_cripto.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>

namespace {

const QByteArray kPreenchimento = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// RC4 lives in OpenSSL 3's legacy provider, loaded into a context of our
// own so that the process's default stays as it is.
const EVP_CIPHER *rc4() {
  // Runs once per process; a failed load is remembered as null, which `cifrar` turns into nullopt.
  static const EVP_CIPHER *c = []() -> const EVP_CIPHER * {
    OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
    if (!ctx || !OSSL_PROVIDER_load(ctx, "legacy")) return nullptr;
    return EVP_CIPHER_fetch(ctx, "RC4", nullptr);
  }();
  return c;
}

const uchar *u(const QByteArray &b) { return reinterpret_cast<const uchar *>(b.constData()); }

std::optional<QByteArray> cifrar(const EVP_CIPHER *tipo, const QByteArray &chave, const QByteArray &iv,
                                 const QByteArray &dados, bool cifra) {
  if (!tipo) return std::nullopt;
  Contexto c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // The cipher is chosen first without a key, because the key length has to be set before the key
  // is given: RC4 gets keys of 5 to 16 bytes here.
  if (!c || EVP_CipherInit_ex2(c.get(), tipo, nullptr, nullptr, cifra ? 1 : 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(c.get(), int(chave.size())) != 1 ||
      EVP_CipherInit_ex2(c.get(), nullptr, u(chave), iv.isEmpty() ? nullptr : u(iv), cifra ? 1 : 0, nullptr) != 1)
    return std::nullopt;
  // With padding off, a block cipher accepts whole blocks only; `decifrar` cuts its input to fit
  // and strips the padding itself.
  EVP_CIPHER_CTX_set_padding(c.get(), 0);
  QByteArray saida(dados.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
  int n = 0, fim = 0;
  if (EVP_CipherUpdate(c.get(), reinterpret_cast<uchar *>(saida.data()), &n, u(dados), int(dados.size())) != 1 ||
      EVP_CipherFinal_ex(c.get(), reinterpret_cast<uchar *>(saida.data()) + n, &fim) != 1)
    return std::nullopt;
  saida.resize(n + fim);
  return saida;
}

QByteArray rc4(const QByteArray &chave, const QByteArray &dados) {
  // RC4 is its own inverse, so this one direction serves both ways. Failure becomes an empty
  // array.
  return cifrar(rc4(), chave, {}, dados, true).value_or(QByteArray());
}

const EVP_CIPHER *aes(qsizetype bytes) { return bytes == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(); }

QByteArray md5(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

// The hash of revision 6 (SHA-256 alone at revision 5).
std::optional<QByteArray> hashR6(const QByteArray &senha, const QByteArray &sal, int r) {
  QByteArray k = QCryptographicHash::hash(QByteArray(senha + sal), QCryptographicHash::Sha256);
  if (r == 5) return k;
  for (int rodada = 1;; ++rodada) {
    // `k` holds at least 32 bytes: the first 16 are the key, the next 16 the IV. Repeating the
    // input 64 times makes its length a multiple of 16, as the unpadded cipher needs.
    const auto e = cifrar(EVP_aes_128_cbc(), k.left(16), k.mid(16, 16), QByteArray(senha + k).repeated(64), true);
    if (!e) return std::nullopt;
    int soma = 0;
    // 256 leaves 1 when divided by 3, so the sum of the bytes gives the same remainder as the 16
    // bytes read as one large number.
    for (int i = 0; i < 16; ++i) soma += uchar(e->at(i));
    const QCryptographicHash::Algorithm alg[] = {QCryptographicHash::Sha256, QCryptographicHash::Sha384,
                                                 QCryptographicHash::Sha512};
    k = QCryptographicHash::hash(*e, alg[soma % 3]);
    // At least 64 rounds run. Round 64 ends the loop when the last byte is 32 or less, and round
    // 287 ends it for any byte.
    if (rodada >= 64 && uchar(e->back()) <= rodada - 32) break;
  }
  return k.left(32);
}

// The low `bytes` bytes of v, least significant first: v = 258 in 3 bytes gives 02 01 00.
QByteArray pequeno(qint64 v, int bytes) {
  QByteArray r;
  for (int i = 0; i < bytes; ++i) r += char((v >> (8 * i)) & 0xFF);
  return r;
}

} // namespace

std::optional<CifraPdf> CifraPdf::abrir(const ParametrosDaCifra &p) {
  CifraPdf c;
  if (p.r >= 5) {
    if (p.u.size() < 48 || p.ue.size() < 32) return std::nullopt;
    // U holds a 32-byte hash, an 8-byte salt to check the password and an 8-byte salt for the key
    // that unlocks UE.
    const auto prova = hashR6({}, p.u.mid(32, 8), p.r);
    if (!prova || *prova != p.u.left(32)) return std::nullopt;
    const auto intermediaria = hashR6({}, p.u.mid(40, 8), p.r);
    if (!intermediaria) return std::nullopt;
    const auto chave = cifrar(EVP_aes_256_cbc(), *intermediaria, QByteArray(16, '\0'), p.ue.left(32), false);
    if (!chave) return std::nullopt;
    c._chave = *chave;
    c._tipo = p.metodo == "AESV3" ? Tipo::aes256 : Tipo::nenhum;
    if (c._tipo == Tipo::nenhum && p.metodo != "Identity" && p.metodo != "None") return std::nullopt;
    return c;
  }
  if (p.r < 2 || p.o.size() < 32 || p.u.size() < 16) return std::nullopt;
  // Key length in bytes: 128 bits give 16 and 40 give 5; values outside that range are clamped.
  const qsizetype n = p.r == 2 ? 5 : p.v >= 4 ? 16 : std::clamp(p.bits / 8, 5, 16);
  QByteArray h = md5(kPreenchimento + p.o.left(32) + pequeno(quint32(p.p), 4) + p.id +
                     (p.r >= 4 && !p.cifraMetadados ? QByteArray(4, '\xFF') : QByteArray()));
  if (p.r >= 3)
    for (int i = 0; i < 50; ++i) h = md5(h.left(n));
  c._chave = h.left(n);
  if (p.r == 2) {
    if (rc4(c._chave, kPreenchimento) != p.u.left(32)) return std::nullopt;
  } else {
    QByteArray x = rc4(c._chave, md5(kPreenchimento + p.id));
    // Nineteen more passes, each with the key's bytes XORed with the pass number. Just the first
    // 16 bytes of U are compared, as the rest is arbitrary filler.
    for (int i = 1; i <= 19; ++i) {
      QByteArray k = c._chave;
      for (char &b : k) b = char(b ^ i);
      x = rc4(k, x);
    }
    if (x.isEmpty() || x != p.u.left(16)) return std::nullopt;
  }
  if (p.v < 4 || p.metodo == "V2") c._tipo = Tipo::rc4;
  else if (p.metodo == "AESV2") c._tipo = Tipo::aes128;
  else if (p.metodo != "Identity" && p.metodo != "None") return std::nullopt;
  return c;
}

QByteArray CifraPdf::decifrar(const QByteArray &dados, qint64 numero, qint64 geracao) const {
  if (_tipo == Tipo::nenhum) return dados;
  QByteArray chave = _chave;
  if (_tipo != Tipo::aes256) {
    // The object key is five bytes longer than the file key, up to 16: 5 becomes 10, 16 stays 16.
    chave = md5(_chave + pequeno(numero, 3) + pequeno(geracao, 2) +
                (_tipo == Tipo::aes128 ? QByteArray("sAlT") : QByteArray()))
                .left(std::min<qsizetype>(_chave.size() + 5, 16));
  }
  if (_tipo == Tipo::rc4) return rc4(chave, dados);
  // The bytes up to "endstream" may end with the line break before it.
  const qsizetype blocos = (dados.size() / 16) * 16;
  // The first block is the IV, so fewer than two blocks hold no data. Of 50 bytes, 48 are used: 16
  // of IV and 32 of ciphertext.
  if (blocos < 32) return {};
  QByteArray claro =
      cifrar(aes(chave.size()), chave, dados.left(16), dados.mid(16, blocos - 16), false).value_or(QByteArray());
  // The last byte tells how many padding bytes to drop; a value outside 1 to 16 leaves the data
  // whole.
  const int resto = claro.isEmpty() ? 0 : uchar(claro.back());
  if (resto >= 1 && resto <= 16 && resto <= claro.size()) claro.chop(resto);
  return claro;
}
