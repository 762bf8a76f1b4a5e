#pragma once

// The symmetric primitives the program's sealed channels share (OpenSSL 3).

#include <QByteArray>
#include <optional>
#include <stdexcept>

namespace cripto {

// A primitive that could not run (no generator, no algorithm): never a
// peer's fault.
class FalhaDoPrimitivo : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kNonceGcm = 12;
inline constexpr int kEtiquetaGcm = 16;

QByteArray aleatorio(int n);
QByteArray hkdfSha256(const QByteArray &segredo, const QByteArray &sal, const QByteArray &info, int tamanho = 32);
// Ciphertext followed by the 16-byte tag.
QByteArray selarGcm(const QByteArray &chave, const QByteArray &nonce, const QByteArray &claro,
                    const QByteArray &extra = {});
// None when the tag does not authenticate or the text is shorter than a tag.
std::optional<QByteArray> abrirGcm(const QByteArray &chave, const QByteArray &nonce, const QByteArray &selado,
                                   const QByteArray &extra = {});

inline constexpr int kChaveX25519 = 32;
// The public key of a 32-byte X25519 private key (clamped as RFC 7748 says);
// FalhaDoPrimitivo for a key of another size.
QByteArray x25519Publica(const QByteArray &privada);
// The shared secret with a peer's public key; none for a key not of 32
// bytes or a low-order point (an all-zero agreement).
std::optional<QByteArray> x25519Acordo(const QByteArray &privada, const QByteArray &publicaDoPar);

} // namespace cripto
