/*
 * Seals and unseals bytes with DPAPI under the current Windows user, returning none when the
 * system refuses.
 */
#include "mensagens/segredo_em_arquivo.h"

#include <windows.h>
#include <dpapi.h>

std::optional<QByteArray> segredo_em_arquivo::_proteger(const QByteArray &claro) {
  DATA_BLOB entrada{DWORD(claro.size()), reinterpret_cast<BYTE *>(const_cast<char *>(claro.constData()))};
  DATA_BLOB saida{};
  // With UI forbidden, a call that would need a prompt fails instead of waiting for one.
  if (!CryptProtectData(&entrada, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &saida))
    return std::nullopt;
  // QByteArray copies the bytes, so the system's buffer can be freed next.
  QByteArray r(reinterpret_cast<const char *>(saida.pbData), int(saida.cbData));
  LocalFree(saida.pbData);
  return r;
}

std::optional<QByteArray> segredo_em_arquivo::_desproteger(const QByteArray &selado) {
  DATA_BLOB entrada{DWORD(selado.size()), reinterpret_cast<BYTE *>(const_cast<char *>(selado.constData()))};
  DATA_BLOB saida{};
  if (!CryptUnprotectData(&entrada, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &saida))
    return std::nullopt;
  QByteArray r(reinterpret_cast<const char *>(saida.pbData), int(saida.cbData));
  // Clears the plain secret before its memory returns to the heap.
  SecureZeroMemory(saida.pbData, saida.cbData);
  LocalFree(saida.pbData);
  return r;
}
