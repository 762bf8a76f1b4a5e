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

} // namespace cripto
