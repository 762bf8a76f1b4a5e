/*
 * Wraps OpenSSL for random bytes, HKDF, AES-256-GCM and X25519. Failures of the library or of the
 * caller's own key throw FalhaDoPrimitivo, while input from a peer that does not hold up gives an
 * empty optional. Each call builds and frees its own OpenSSL objects, so nothing is shared between
 * calls.
 */
#include "data/base/cripto.h"

#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace cripto {
namespace {

// data() detaches a shared QByteArray first, so writing through this pointer leaves other copies
// alone.
unsigned char *u(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }
const unsigned char *u(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Contexto contexto(bool cifrar, const QByteArray &chave, const QByteArray &nonce) {
  Contexto c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // OpenSSL gets the key as a bare pointer and reads 32 bytes from it, so a shorter one would be
  // read past its end.
  if (chave.size() != 32) throw FalhaDoPrimitivo("aes-gcm: chave de tamanho errado");
  const auto iniciar = cifrar ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce loaded, since the nonce is read with the length set before.
  if (!c || iniciar(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1 ||
      iniciar(c.get(), nullptr, nullptr, u(chave), u(nonce)) != 1)
    throw FalhaDoPrimitivo("aes-gcm indisponível");
  return c;
}

} // namespace

QByteArray aleatorio(int n) {
  QByteArray r(n, Qt::Uninitialized);
  if (n > 0 && RAND_bytes(u(r), n) != 1) throw FalhaDoPrimitivo("sem gerador seguro de números");
  return r;
}

QByteArray hkdfSha256(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info, int tamanho) {
  std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
  std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr,
                                                                 &EVP_KDF_CTX_free);
  if (!ctx) throw FalhaDoPrimitivo("sem hkdf");
  // OSSL_PARAM takes non-const pointers, hence these copies; they must live until the derivation
  // is done.
  QByteArray s = segredo, sl = sal, i = info;
  OSSL_PARAM p[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char *>("SHA256"), 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, s.data(), size_t(s.size())),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, sl.data(), size_t(sl.size())),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, i.data(), size_t(i.size())),
      OSSL_PARAM_construct_end(),
  };
  // The size of this buffer is what tells HKDF how many bytes to derive.
  QByteArray r(tamanho, Qt::Uninitialized);
  if (EVP_KDF_derive(ctx.get(), u(r), size_t(r.size()), p) != 1) throw FalhaDoPrimitivo("hkdf");
  return r;
}

// The nonce is not part of the result, so the caller has to keep or send it. It must not repeat
// under the same key, or GCM loses both secrecy and authenticity.
QByteArray selarGcm(const QByteArray &chave, const QByteArray &nonce, const QByteArray &claro,
                    const QByteArray &extra) {
  Contexto c = contexto(true, chave, nonce);
  // GCM does not pad: 5 bytes of text give 5 of ciphertext and 16 of tag, 21 in all.
  QByteArray saida(claro.size() + kEtiquetaGcm, Qt::Uninitialized);
  int n = 0, fim = 0;
  // A null output marks the bytes as authenticated only, and they have to go in before the text.
  // The count left in n is overwritten by the next update.
  if ((!extra.isEmpty() && EVP_EncryptUpdate(c.get(), nullptr, &n, u(extra), int(extra.size())) != 1) ||
      EVP_EncryptUpdate(c.get(), u(saida), &n, u(claro), int(claro.size())) != 1 ||
      EVP_EncryptFinal_ex(c.get(), u(saida) + n, &fim) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kEtiquetaGcm, u(saida) + n + fim) != 1)
    throw FalhaDoPrimitivo("aes-gcm");
  saida.truncate(n + fim + kEtiquetaGcm);
  return saida;
}

std::optional<QByteArray> abrirGcm(const QByteArray &chave, const QByteArray &nonce, const QByteArray &selado,
                                   const QByteArray &extra) {
  // Exactly 16 bytes is valid: an empty text with its tag.
  if (selado.size() < kEtiquetaGcm) return std::nullopt;
  // A key of the wrong size still throws here instead of giving none.
  Contexto c = contexto(false, chave, nonce);
  const qsizetype dados = selado.size() - kEtiquetaGcm;
  QByteArray etiqueta = selado.right(kEtiquetaGcm);
  QByteArray claro(dados, Qt::Uninitialized);
  int n = 0, fim = 0;
  // The text is written to claro before it is authenticated; only the final step checks the tag,
  // so on failure claro is dropped unseen. The extra bytes must equal those given when sealing.
  if ((!extra.isEmpty() && EVP_DecryptUpdate(c.get(), nullptr, &n, u(extra), int(extra.size())) != 1) ||
      EVP_DecryptUpdate(c.get(), u(claro), &n, u(selado), int(dados)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kEtiquetaGcm, etiqueta.data()) != 1 ||
      EVP_DecryptFinal_ex(c.get(), u(claro) + n, &fim) <= 0)
    return std::nullopt;
  claro.truncate(n + fim);
  return claro;
}

namespace {
using ChaveX = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

ChaveX privadaX25519(const QByteArray &privada) {
  if (privada.size() != kChaveX25519) throw FalhaDoPrimitivo("x25519: chave privada de tamanho errado");
  ChaveX k(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u(privada), size_t(kChaveX25519)), &EVP_PKEY_free);
  if (!k) throw FalhaDoPrimitivo("x25519 indisponível");
  return k;
}
} // namespace

QByteArray x25519Publica(const QByteArray &privada) {
  ChaveX k = privadaX25519(privada);
  QByteArray r(kChaveX25519, Qt::Uninitialized);
  // Goes in as the room available and comes back as the bytes written.
  size_t n = size_t(kChaveX25519);
  if (EVP_PKEY_get_raw_public_key(k.get(), u(r), &n) != 1 || n != size_t(kChaveX25519))
    throw FalhaDoPrimitivo("x25519 indisponível");
  return r;
}

std::optional<QByteArray> x25519Acordo(const QByteArray &privada, const QByteArray &publicaDoPar) {
  // A bad key from the peer gives none, whereas a bad private key throws just below.
  if (publicaDoPar.size() != kChaveX25519) return std::nullopt;
  ChaveX minha = privadaX25519(privada);
  ChaveX par(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u(publicaDoPar), size_t(kChaveX25519)),
             &EVP_PKEY_free);
  if (!par) return std::nullopt;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(minha.get(), nullptr),
                                                                   &EVP_PKEY_CTX_free);
  QByteArray comum(kChaveX25519, '\0');
  size_t n = size_t(kChaveX25519);
  // OpenSSL itself refuses a low-order point; the zero check stays for any other build.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), par.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), u(comum), &n) != 1 || n != size_t(kChaveX25519))
    return std::nullopt;
  // Holds only when all 32 bytes are zero.
  if (comum.count('\0') == kChaveX25519) return std::nullopt;
  return comum;
}

} // namespace cripto
