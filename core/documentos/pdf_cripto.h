#pragma once

#include <QByteArray>

#include <optional>

// What the standard security handler's dictionary says, its strings
// already read to bytes.
struct ParametrosDaCifra {
  int v = 0, r = 0;
  int bits = 40;
  qint32 p = 0;
  QByteArray o, u, oe, ue;
  QByteArray id;  // the first string of the file's /ID
  bool cifraMetadados = true;
  // How streams are ciphered from V 4 on: "V2" (RC4), "AESV2", "AESV3",
  // "Identity" or "None".
  QByteArray metodo;
};

// The key of a file ciphered by the standard handler with the empty user
// password (a file anyone may open): RC4, AES-128 and AES-256, revisions 2
// to 6.
class CifraPdf {
public:
  // None when the file asks for a password or a scheme not read here.
  static std::optional<CifraPdf> abrir(const ParametrosDaCifra &p);
  // A stream's bytes in clear; its number and generation salt the key
  // below revision 5.
  QByteArray decifrar(const QByteArray &dados, qint64 numero, qint64 geracao) const;

private:
  enum class Tipo { nenhum, rc4, aes128, aes256 };
  QByteArray _chave;
  Tipo _tipo = Tipo::nenhum;
};
