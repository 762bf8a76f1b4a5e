#pragma once

// The Windows calls of ArquivoAtomico, without Qt, so they also build and
// run on their own (the runner's Win32 tests exercise them under wine).
// Paths are NUL-terminated UTF-16 with native separators; results carry the
// Windows error code.

#include <cstddef>
#include <optional>

namespace arquivo_atomico::nucleo {

struct Falha {
  const char *fase; // "CreateFile(temporario)", "FileRenameInfoEx" or "MoveFileEx"
  unsigned long codigo;
};

// Rename by handle with POSIX semantics (FileRenameInfoEx): replaces a
// target that other processes still hold open for reading.
std::optional<Falha> renomearPorIdentificador(const wchar_t *temporario, const wchar_t *destino);
// MoveFileExW with replace-existing and write-through.
std::optional<Falha> moverPorNome(const wchar_t *temporario, const wchar_t *destino);

// Creates or truncates the file, writes every byte and flushes it to the
// disk: 0, or the Windows error code.
unsigned long gravarEDescarregar(const wchar_t *caminho, const char *bytes, std::size_t n);
// 0 when the file is gone (or never was), else the Windows error code.
unsigned long apagar(const wchar_t *caminho);

} // namespace arquivo_atomico::nucleo
