#include "tools/servico/selo.h"

#include <openssl/evp.h>

QByteArray gcm(bool selar, const QByteArray &k, const QByteArray &nonce, const QByteArray &entrada, bool *ok) {
  *ok = false;
  EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
  const auto *uk = reinterpret_cast<const unsigned char *>(k.constData());
  const auto *un = reinterpret_cast<const unsigned char *>(nonce.constData());
  QByteArray saida(entrada.size() + 16, '\0');
  auto *us = reinterpret_cast<unsigned char *>(saida.data());
  int n = 0, f = 0;
  if (selar) {
    if (EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) == 1 &&
        EVP_EncryptInit_ex(c, nullptr, nullptr, uk, un) == 1 &&
        EVP_EncryptUpdate(c, us, &n, reinterpret_cast<const unsigned char *>(entrada.constData()), int(entrada.size())) == 1 &&
        EVP_EncryptFinal_ex(c, us + n, &f) == 1 && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, us + n + f) == 1) {
      saida.truncate(n + f + 16);
      *ok = true;
    }
  } else if (entrada.size() > 16) {
    QByteArray tag = entrada.right(16);
    const QByteArray dados = entrada.left(entrada.size() - 16);
    if (EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) == 1 &&
        EVP_DecryptInit_ex(c, nullptr, nullptr, uk, un) == 1 &&
        EVP_DecryptUpdate(c, us, &n, reinterpret_cast<const unsigned char *>(dados.constData()), int(dados.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 && EVP_DecryptFinal_ex(c, us + n, &f) > 0) {
      saida.truncate(n + f);
      *ok = true;
    }
  }
  EVP_CIPHER_CTX_free(c);
  return *ok ? saida : QByteArray();
}
