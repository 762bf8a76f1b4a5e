/*
 * Asks where.exe for a name and returns the first existing .exe it lists. The child writes to a
 * pipe that is drained while it runs, under a deadline; after a normal exit with code 0 the bytes
 * are decoded, split into lines and filtered. A pipe or process that cannot be created, a timeout
 * or a nonzero exit code all end as an empty result.
 */
#include "core/projetos/ide_externa_nucleo_win.h"

#include <cwctype>
#include <windows.h>

namespace ide_externa::nucleo {

namespace {

bool ehQuebra(wchar_t c) { return c == L'\r' || c == L'\n'; }

std::wstring aparado(const std::wstring &s) {
  size_t a = 0, b = s.size();
  while (a < b && std::iswspace(s[a])) ++a;
  while (b > a && std::iswspace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// where.exe writes to a pipe in the OEM code page.
std::wstring decodificar(const std::string &bytes) {
  if (bytes.empty()) return {};
  // The first call only measures. As the byte count is passed explicitly, no terminator is counted
  // and n is the exact length of the text.
  const int n = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring r(size_t(n), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()), r.data(), n);
  return r;
}

// Everything the pipe holds now, without waiting.
void lerDisponivel(HANDLE leitura, std::string &saida) {
  DWORD disponivel = 0;
  // The peek fails once the pipe is broken and reports 0 when it is empty; both end the loop.
  while (PeekNamedPipe(leitura, nullptr, 0, nullptr, &disponivel, nullptr) && disponivel > 0) {
    char bloco[4096];
    DWORD lidos = 0;
    // Asking for no more than the peek reported keeps ReadFile from blocking on a child that is
    // still running.
    if (!ReadFile(leitura, bloco, disponivel < sizeof bloco ? disponivel : DWORD(sizeof bloco), &lidos, nullptr) ||
        lidos == 0)
      return;
    saida.append(bloco, lidos);
  }
}

} // namespace

// "a\r\n\r\n b \r\n" gives "a" and "b".
std::vector<std::wstring> linhas(const std::wstring &saida) {
  std::vector<std::wstring> r;
  size_t i = 0;
  while (i < saida.size()) {
    while (i < saida.size() && ehQuebra(saida[i])) ++i;
    size_t fim = i;
    while (fim < saida.size() && !ehQuebra(saida[fim])) ++fim;
    const std::wstring l = aparado(saida.substr(i, fim - i));
    if (!l.empty()) r.push_back(l);
    i = fim;
  }
  return r;
}

std::optional<std::wstring> primeiroExe(const std::vector<std::wstring> &ls) {
  for (const std::wstring &l : ls) {
    // This keeps the subtraction in the next line from wrapping around on a short line.
    if (l.size() < 4) continue;
    std::wstring fim = l.substr(l.size() - 4);
    for (wchar_t &c : fim) c = wchar_t(std::towlower(c));
    if (fim != L".exe") continue;
    const DWORD a = GetFileAttributesW(l.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) return l;
  }
  return std::nullopt;
}

std::optional<std::wstring> noPath(const std::wstring &nome, unsigned long limiteMs) {
  SECURITY_ATTRIBUTES herdavel{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE leitura = nullptr, escrita = nullptr;
  if (!CreatePipe(&leitura, &escrita, &herdavel, 0)) return std::nullopt;
  // Only the write end and NUL are meant for the child, so the read end is taken out of
  // inheritance.
  SetHandleInformation(leitura, HANDLE_FLAG_INHERIT, 0);
  HANDLE nulo = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdavel,
                            OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nulo;
  si.hStdOutput = escrita;
  si.hStdError = nulo;
  // The names come from the editors' table: plain words, quoted whole.
  std::wstring linha = L"where.exe \"" + nome + L"\"";
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, hence the mutable buffer.
  const BOOL iniciou = CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &si, &pi);
  // The child has its own copy by now, and this one must go for the pipe to break when the child
  // ends.
  CloseHandle(escrita);
  if (nulo != INVALID_HANDLE_VALUE) CloseHandle(nulo);
  if (!iniciou) {
    CloseHandle(leitura);
    return std::nullopt;
  }
  std::string saida;
  const ULONGLONG prazo = GetTickCount64() + limiteMs;
  bool terminou = false;
  while (!terminou) {
    // Draining on every turn matters: a child facing a full pipe would block and never exit before
    // the deadline.
    lerDisponivel(leitura, saida);
    const ULONGLONG agora = GetTickCount64();
    if (agora >= prazo) break;
    // With 7 ms left the wait is 7, otherwise 20, so the deadline is not overshot by a whole step.
    const DWORD espera = DWORD(prazo - agora < 20 ? prazo - agora : 20);
    terminou = WaitForSingleObject(pi.hProcess, espera) == WAIT_OBJECT_0;
  }
  DWORD codigo = 1;
  if (terminou) {
    // Picks up what was written between the last drain and the exit.
    lerDisponivel(leitura, saida);
    GetExitCodeProcess(pi.hProcess, &codigo);
  } else {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 1000);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(leitura);
  if (!terminou || codigo != 0) return std::nullopt;
  return primeiroExe(linhas(decodificar(saida)));
}

} // namespace ide_externa::nucleo
