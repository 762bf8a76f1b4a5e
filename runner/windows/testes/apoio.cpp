/*
 * Starts helper programs for the Win32 tests, waits for them and reads what they wrote. A test
 * makes paths with aoLado and arquivoNovo, starts a Processo and then waits for its window, its
 * exit or its log lines. The waits go through esperarAte, which keeps dispatching the calling
 * thread's messages, so windows owned by the test still respond. A Processo owns its process and
 * thread handles, and its destructor closes a program that is still running before it releases
 * them.
 */
#include "apoio.h"

#include <cstdio>
#include <fstream>

namespace apoio {

std::wstring pastaDoPrograma() {
  wchar_t caminho[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, caminho, MAX_PATH);
  std::wstring p = caminho;
  return p.substr(0, p.find_last_of(L"\\/"));
}

std::wstring aoLado(const std::wstring &nome) { return pastaDoPrograma() + L"\\" + nome; }

std::wstring arquivoNovo(const std::wstring &prefixo) {
  static int n = 0;
  wchar_t pasta[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, pasta);
  std::wstring p = std::wstring(pasta) + prefixo + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::to_wstring(++n) + L".txt";
  // Process ids are reused, so a file left by an earlier run could carry this name; its old lines
  // would pass for new ones.
  DeleteFileW(p.c_str());
  return p;
}

// A line counts once its newline is there. A last line still being written is left out, which lets
// a test read the log while the program runs. A file that does not exist yet gives an empty list.
std::vector<std::string> linhas(const std::wstring &arquivo) {
  std::vector<std::string> r;
  FILE *f = _wfopen(arquivo.c_str(), L"rb");
  if (!f) return r;
  std::string atual;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') {
      r.push_back(atual);
      atual.clear();
    } else if (c != '\r') {
      atual += char(c);
    }
  }
  std::fclose(f);
  return r;
}

std::wstring citar(const std::wstring &arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring r = L"\"";
  size_t barras = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    // Backslashes are special only in front of a quote, so they are counted first and written
    // here. One backslash before a quote becomes three (1 * 2 + 1) and then the quote; before
    // another character it stays one.
    if (c == L'"') r.append(barras * 2 + 1, L'\\');
    else r.append(barras, L'\\');
    barras = 0;
    r += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled or they would escape it.
  r.append(barras * 2, L'\\');
  return r + L"\"";
}

Processo::Processo(const std::wstring &programa, const std::vector<std::wstring> &args,
                   const std::vector<std::pair<std::wstring, std::wstring>> &ambiente) {
  std::wstring linha = citar(programa);
  for (const auto &a : args) linha += L" " + citar(a);
  // This process's environment plus the given variables.
  std::wstring bloco;
  if (wchar_t *atual = GetEnvironmentStringsW()) {
    for (const wchar_t *p = atual; *p; p += wcslen(p) + 1) {
      const std::wstring var = p;
      bool substituida = false;
      // The comparison ignores case, as Windows does for variable names, and includes the equals
      // sign, so PATH does not replace PATHEXT.
      for (const auto &[nome, _] : ambiente)
        if (_wcsnicmp(var.c_str(), (nome + L"=").c_str(), nome.size() + 1) == 0) substituida = true;
      if (!substituida) bloco += var + L'\0';
    }
    FreeEnvironmentStringsW(atual);
  }
  for (const auto &[nome, valor] : ambiente) bloco += nome + L"=" + valor + L'\0';
  // A second null after the last variable ends the block.
  bloco += L'\0';
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  if (!CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      bloco.data(), nullptr, &si, &_pi))
    _pi = PROCESS_INFORMATION{};
}

Processo::~Processo() {
  if (!_pi.hProcess) return;
  if (WaitForSingleObject(_pi.hProcess, 0) == WAIT_TIMEOUT) fechar();
  CloseHandle(_pi.hThread);
  CloseHandle(_pi.hProcess);
}

DWORD Processo::esperar(std::chrono::milliseconds limite) {
  if (!_pi.hProcess) return DWORD(-1);
  bool fim = esperarAte([&] { return WaitForSingleObject(_pi.hProcess, 0) == WAIT_OBJECT_0; }, limite);
  // Stays STILL_ACTIVE on a timeout, so a helper program should not use that value, 259, as its
  // own exit code.
  DWORD codigo = STILL_ACTIVE;
  if (fim) GetExitCodeProcess(_pi.hProcess, &codigo);
  return codigo;
}

namespace {
struct JanelasDe {
  DWORD pid;
  std::vector<HWND> achadas;
};
BOOL CALLBACK colher(HWND h, LPARAM l) {
  auto *j = reinterpret_cast<JanelasDe *>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == j->pid) j->achadas.push_back(h);
  return TRUE;
}
std::vector<HWND> janelasDe(DWORD pid) {
  JanelasDe j{pid, {}};
  EnumWindows(colher, reinterpret_cast<LPARAM>(&j));
  return j.achadas;
}
} // namespace

void Processo::fechar() {
  if (!_pi.hProcess) return;
  // Posted, not sent, so a window that hangs cannot block the test. A program without windows gets
  // no request and is ended after the 3 seconds.
  for (HWND h : janelasDe(_pi.dwProcessId)) PostMessageW(h, WM_CLOSE, 0, 0);
  if (esperar(std::chrono::milliseconds(3000)) == STILL_ACTIVE) {
    TerminateProcess(_pi.hProcess, 99);
    WaitForSingleObject(_pi.hProcess, 3000);
  }
}

HWND Processo::janela(std::chrono::milliseconds limite) const {
  HWND achada = nullptr;
  esperarAte(
      [&] {
        for (HWND h : janelasDe(_pi.dwProcessId))
          if (IsWindowVisible(h) && !GetParent(h)) {
            achada = h;
            return true;
          }
        return false;
      },
      limite);
  return achada;
}

bool esperarAte(const std::function<bool()> &condicao, std::chrono::milliseconds limite) {
  const ULONGLONG fim = GetTickCount64() + ULONGLONG(limite.count());
  for (;;) {
    // Tested before the clock, so the condition runs at least once even with a limit of zero.
    if (condicao()) return true;
    if (GetTickCount64() >= fim) return false;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // Sleeps up to 10 ms but wakes early when a message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool sobWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace apoio

namespace vexora::win {
void PrintTo(const Valor &v, std::ostream *os) {
  std::visit(
      [os](const auto &x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) *os << "null";
        else if constexpr (std::is_same_v<T, bool>) *os << (x ? "true" : "false");
        else if constexpr (std::is_same_v<T, std::string>) *os << '"' << x << '"';
        else if constexpr (std::is_same_v<T, Lista>) {
          *os << '[';
          for (const Valor &e : x) {
            PrintTo(e, os);
            *os << ',';
          }
          *os << ']';
        } else if constexpr (std::is_same_v<T, Mapa>) {
          *os << '{';
          for (const auto &[k, e] : x) {
            *os << '"' << k << "\":";
            PrintTo(e, os);
            *os << ',';
          }
          *os << '}';
        } else *os << x;
      },
      v.v);
}
} // namespace vexora::win
