/*
 * Makes the raw Win32 calls for swapping, writing and deleting a file. Each function opens and
 * closes its own handles, so no state passes between calls. Error codes are read before any
 * CloseHandle or free, since a later call may overwrite the thread's last error.
 */
#include "data/arquivos/arquivo_atomico_nucleo_win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <windows.h>

namespace arquivo_atomico::nucleo {

std::optional<Falha> renomearPorIdentificador(const wchar_t *temporario, const wchar_t *destino) {
  // Renaming through a handle requires DELETE access on it.
  HANDLE h = CreateFileW(temporario, DELETE | SYNCHRONIZE, 7, nullptr, 3, 128, nullptr);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return Falha{"CreateFile(temporario)", GetLastError()};

  const size_t n = std::wcslen(destino);
  // The name starts at byte 20 and a two-byte zero follows it. For 10 characters that is 42 bytes:
  // the name fills 20 to 39 and the zero 40 and 41, while the length field says 20, without the
  // zero.
  const size_t tamanho = 22 + 2 * n;
  auto *buffer = static_cast<unsigned char *>(std::calloc(tamanho, 1));
  if (!buffer) {
    CloseHandle(h);
    return Falha{"FileRenameInfoEx", ERROR_NOT_ENOUGH_MEMORY};
  }
  const DWORD flags = 3; // replace if exists | POSIX semantics
  const DWORD comprimento = DWORD(2 * n);
  std::memcpy(buffer + 0, &flags, 4);
  // RootDirectory at offset 8 stays zero.
  std::memcpy(buffer + 16, &comprimento, 4);
  std::memcpy(buffer + 20, destino, 2 * n);
  // The 16-bit zero after the name is already there (calloc).

  const BOOL ok = SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), buffer,
                                             DWORD(tamanho));
  const DWORD erro = ok ? 0 : GetLastError();
  std::free(buffer);
  CloseHandle(h);
  if (!ok) return Falha{"FileRenameInfoEx", erro};
  return std::nullopt;
}

std::optional<Falha> moverPorNome(const wchar_t *temporario, const wchar_t *destino) {
  if (MoveFileExW(temporario, destino, 9)) // REPLACE_EXISTING | WRITE_THROUGH
    return std::nullopt;
  return Falha{"MoveFileEx", GetLastError()};
}

unsigned long gravarEDescarregar(const wchar_t *caminho, const char *bytes, std::size_t n) {
  HANDLE h = CreateFileW(caminho, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  std::size_t feito = 0;
  while (feito < n) {
    DWORD escrito = 0;
    // WriteFile takes a 32-bit count, so large content goes in pieces of at most 1 GiB; 2.5 GiB
    // takes three calls if each is written in full.
    const DWORD pedaco = DWORD(std::min<std::size_t>(n - feito, std::size_t(1) << 30));
    if (!WriteFile(h, bytes + feito, pedaco, &escrito, nullptr)) {
      const DWORD erro = GetLastError();
      CloseHandle(h);
      return erro;
    }
    feito += escrito;
  }
  // Flushing before success is reported keeps a later rename from exposing a file whose content
  // has not reached the disk.
  if (!FlushFileBuffers(h)) {
    const DWORD erro = GetLastError();
    CloseHandle(h);
    return erro;
  }
  CloseHandle(h);
  return 0;
}

unsigned long apagar(const wchar_t *caminho) {
  if (DeleteFileW(caminho)) return 0;
  const DWORD erro = GetLastError();
  // A file that is already gone counts as deleted, so a clean-up can be repeated.
  return erro == ERROR_FILE_NOT_FOUND ? 0 : erro;
}

} // namespace arquivo_atomico::nucleo
