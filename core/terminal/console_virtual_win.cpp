#include "core/terminal/console_virtual_win.h"

#ifdef _WIN32
#include <vector>

namespace vexora::terminal {

namespace {
// The pseudo console's functions are looked up at run time: older Windows
// versions and toolchain headers lack them.
#ifndef PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE
constexpr DWORD_PTR kAtributoDoConsole = 0x00020016;
#else
constexpr DWORD_PTR kAtributoDoConsole = PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE;
#endif
using Criar = HRESULT(WINAPI *)(COORD, HANDLE, HANDLE, DWORD, void **);
using Redimensionar = HRESULT(WINAPI *)(void *, COORD);
using Fechar = void(WINAPI *)(void *);
struct Funcoes {
  Criar criar = nullptr;
  Redimensionar redimensionar = nullptr;
  Fechar fechar = nullptr;
};
const Funcoes &funcoes() {
  static const Funcoes f = [] {
    Funcoes r;
    if (HMODULE k = GetModuleHandleW(L"kernel32.dll")) {
      r.criar = reinterpret_cast<Criar>(reinterpret_cast<void *>(GetProcAddress(k, "CreatePseudoConsole")));
      r.redimensionar = reinterpret_cast<Redimensionar>(reinterpret_cast<void *>(GetProcAddress(k, "ResizePseudoConsole")));
      r.fechar = reinterpret_cast<Fechar>(reinterpret_cast<void *>(GetProcAddress(k, "ClosePseudoConsole")));
    }
    return r;
  }();
  return f;
}

std::wstring ultimoErro(const wchar_t *oque) {
  const DWORD e = GetLastError();
  wchar_t *texto = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, e,
                 0, reinterpret_cast<wchar_t *>(&texto), 0, nullptr);
  std::wstring r = std::wstring(oque) + L": " + (texto ? texto : L"erro ") + std::to_wstring(e);
  if (texto) LocalFree(texto);
  while (!r.empty() && (r.back() == L'\n' || r.back() == L'\r')) r.pop_back();
  return r;
}
void fecharHandle(HANDLE &h) {
  if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = INVALID_HANDLE_VALUE;
}
} // namespace

ConsoleVirtual::~ConsoleVirtual() {
  matar();
  fechar();
  fecharHandle(_entrada);
  fecharHandle(_saida);
  if (_processo) CloseHandle(_processo);
}

bool ConsoleVirtual::iniciar(const std::wstring &linhaDeComando, const std::wstring &pasta, const std::wstring &ambiente,
                             int colunas, int linhas, std::wstring *erro) {
  HANDLE entradaDoConsole = INVALID_HANDLE_VALUE, saidaDoConsole = INVALID_HANDLE_VALUE;
  if (!CreatePipe(&entradaDoConsole, &_entrada, nullptr, 0) || !CreatePipe(&_saida, &saidaDoConsole, nullptr, 0)) {
    if (erro) *erro = ultimoErro(L"CreatePipe");
    return false;
  }
  const COORD tamanho{SHORT(colunas), SHORT(linhas)};
  if (!funcoes().criar) {
    CloseHandle(entradaDoConsole);
    CloseHandle(saidaDoConsole);
    if (erro) *erro = L"CreatePseudoConsole: este Windows não tem console virtual";
    return false;
  }
  const HRESULT hr = funcoes().criar(tamanho, entradaDoConsole, saidaDoConsole, 0, &_console);
  // The console holds its own copies of its ends.
  CloseHandle(entradaDoConsole);
  CloseHandle(saidaDoConsole);
  if (FAILED(hr)) {
    if (erro) *erro = L"CreatePseudoConsole: " + std::to_wstring(long(hr));
    return false;
  }
  SIZE_T n = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &n);
  std::vector<char> lista(n);
  auto *atributos = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(lista.data());
  if (!InitializeProcThreadAttributeList(atributos, 1, 0, &n) ||
      !UpdateProcThreadAttribute(atributos, 0, kAtributoDoConsole, _console, sizeof(_console), nullptr,
                                 nullptr)) {
    if (erro) *erro = ultimoErro(L"UpdateProcThreadAttribute");
    return false;
  }
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = nullptr;
  si.StartupInfo.hStdOutput = nullptr;
  si.StartupInfo.hStdError = nullptr;
  si.lpAttributeList = atributos;
  PROCESS_INFORMATION pi{};
  std::wstring linha = linhaDeComando;
  std::wstring bloco = ambiente;
  const BOOL ok = CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE,
                                 EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                 bloco.empty() ? nullptr : bloco.data(), pasta.empty() ? nullptr : pasta.c_str(),
                                 &si.StartupInfo, &pi);
  DeleteProcThreadAttributeList(atributos);
  if (!ok) {
    if (erro) *erro = ultimoErro(L"CreateProcess");
    return false;
  }
  CloseHandle(pi.hThread);
  _processo = pi.hProcess;
  return true;
}

size_t ConsoleVirtual::ler(char *destino, size_t tamanho) {
  DWORD lido = 0;
  if (!ReadFile(_saida, destino, DWORD(tamanho), &lido, nullptr)) return 0;
  return lido;
}

bool ConsoleVirtual::escrever(const char *dados, size_t tamanho) {
  while (tamanho > 0) {
    DWORD escrito = 0;
    if (!WriteFile(_entrada, dados, DWORD(tamanho), &escrito, nullptr)) return false;
    dados += escrito;
    tamanho -= escrito;
  }
  return true;
}

bool ConsoleVirtual::redimensionar(int colunas, int linhas) {
  if (!_console || !funcoes().redimensionar) return false;
  return SUCCEEDED(funcoes().redimensionar(_console, COORD{SHORT(colunas), SHORT(linhas)}));
}

long ConsoleVirtual::esperar(int ms) {
  if (!_processo) return -1;
  if (WaitForSingleObject(_processo, ms < 0 ? INFINITE : DWORD(ms)) != WAIT_OBJECT_0) return -1;
  DWORD codigo = 0;
  GetExitCodeProcess(_processo, &codigo);
  return long(codigo);
}

void ConsoleVirtual::matar() {
  if (_processo && WaitForSingleObject(_processo, 0) == WAIT_TIMEOUT) TerminateProcess(_processo, 1);
}

void ConsoleVirtual::fechar() {
  if (_console && funcoes().fechar) {
    funcoes().fechar(_console);
    _console = nullptr;
  }
}

} // namespace vexora::terminal
#endif
