#pragma once

// The search-path lookup of an editor on Windows, without Qt, so it also
// builds and runs on its own (the runner's Win32 tests run it under wine):
// "where.exe" lists where a name is found, and the first existing ".exe"
// among its lines is the answer.

#include <optional>
#include <string>
#include <vector>

namespace ide_externa::nucleo {

// Runs "where.exe" with the name as its only argument and waits at most
// `limiteMs`; none when it fails, is slow or lists no existing ".exe".
std::optional<std::wstring> noPath(const std::wstring &nome, unsigned long limiteMs = 2000);

// The lines of where's output: split at every run of line breaks, trimmed,
// empty ones left out.
std::vector<std::wstring> linhas(const std::wstring &saida);

// The first line that names an existing file ending in ".exe" (in any case).
std::optional<std::wstring> primeiroExe(const std::vector<std::wstring> &linhas);

} // namespace ide_externa::nucleo
