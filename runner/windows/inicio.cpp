#include "runner/windows/inicio.h"

#include "core/shell/host_web.h"
#include "runner/windows/texto.h"

#include <objbase.h>
#include <shellapi.h>

#include <cwchar>
#include <thread>

namespace vexora::win {

namespace {

constexpr size_t maximoDoArgumento = 32767;

std::wstring caminhoDaImagem(HANDLE processo) {
  std::wstring caminho(1024, L'\0');
  for (;;) {
    DWORD n = DWORD(caminho.size());
    if (QueryFullProcessImageNameW(processo, 0, caminho.data(), &n)) {
      caminho.resize(n);
      return caminho;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || caminho.size() > 65536) return {};
    caminho.resize(caminho.size() * 2);
  }
}

std::wstring minhaImagem() {
  return caminhoDaImagem(GetCurrentProcess());
}

bool mesmaImagem(HWND janela, const std::wstring &minha) {
  DWORD pid = 0;
  GetWindowThreadProcessId(janela, &pid);
  if (!pid || minha.empty()) return false;
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return false;
  const std::wstring dela = caminhoDaImagem(p);
  CloseHandle(p);
  // Paths on Windows compare without regard to case.
  return !dela.empty() && CompareStringOrdinal(dela.c_str(), int(dela.size()), minha.c_str(),
                                               int(minha.size()), TRUE) == CSTR_EQUAL;
}

struct Busca {
  std::wstring imagem;
  HWND achada = nullptr;
};

BOOL CALLBACK examinarJanela(HWND janela, LPARAM dados) {
  auto *b = reinterpret_cast<Busca *>(dados);
  if (GetPropW(janela, propriedadeDaJanela) == nullptr) return TRUE;
  if (!mesmaImagem(janela, b->imagem)) return TRUE;
  b->achada = janela;
  return FALSE;
}

} // namespace

std::vector<std::string> argumentosDaLinha(const wchar_t *linha) {
  std::vector<std::string> args;
  if (!linha) return args;
  int n = 0;
  LPWSTR *partes = CommandLineToArgvW(linha, &n);
  if (!partes) return args;
  for (int i = 1; i < n; ++i) {
    std::wstring_view a(partes[i]);
    if (a.size() > maximoDoArgumento) a = a.substr(0, maximoDoArgumento);
    args.push_back(utf8Estrito(a));
  }
  LocalFree(partes);
  return args;
}

std::vector<std::string> argumentosDoProcesso() { return argumentosDaLinha(GetCommandLineW()); }

bool ehProcessoFlutuante(const std::vector<std::string> &args) {
  for (const std::string &a : args)
    if (comecaCom(a, "--janela-flutuante") || comecaCom(a, "--vexora-floating-chat=")) return true;
  return false;
}

std::string prefixoWebDoServico() { return std::string("https://") + hostWebDoServico + "/c/"; }

std::optional<std::string> linkParaEncaminhar(const std::vector<std::string> &args) {
  const std::string web = prefixoWebDoServico();
  for (const std::string &a : args)
    if (comecaCom(a, "vexora://") || comecaCom(a, web)) return a;
  return std::nullopt;
}

COPYDATASTRUCT RegistroDoLink::copia() const {
  COPYDATASTRUCT c{};
  c.dwData = etiquetaDoLink;
  c.cbData = DWORD(dados.size() * sizeof(wchar_t));
  c.lpData = const_cast<wchar_t *>(dados.data());
  return c;
}

std::optional<RegistroDoLink> montarRegistro(const std::string &linkUtf8) {
  std::wstring largo = utf16Estrito(linkUtf8);
  if (largo.empty() || largo.size() > maximoDoLink) return std::nullopt;
  RegistroDoLink r;
  r.dados = std::move(largo);
  r.dados.push_back(L'\0');
  return r;
}

std::optional<std::string> lerRegistro(const COPYDATASTRUCT *registro) {
  if (!registro || registro->dwData != etiquetaDoLink || !registro->lpData) return std::nullopt;
  if (registro->cbData > (maximoDoLink + 1) * sizeof(wchar_t)) return std::nullopt;
  const auto *unidades = static_cast<const wchar_t *>(registro->lpData);
  const size_t n = registro->cbData / sizeof(wchar_t);
  size_t fim = 0;
  while (fim < n && unidades[fim] != L'\0') ++fim;
  return utf8Estrito(std::wstring_view(unidades, fim));
}

bool marcarJanelaPrincipal(HWND janela) {
  return janela && SetPropW(janela, propriedadeDaJanela, reinterpret_cast<HANDLE>(1));
}

HWND acharJanelaPrincipal() {
  Busca b;
  b.imagem = minhaImagem();
  EnumWindows(examinarJanela, reinterpret_cast<LPARAM>(&b));
  return b.achada;
}

void levantarJanela(HWND janela) {
  if (!janela) return;
  if (IsIconic(janela)) ShowWindow(janela, SW_RESTORE);
  ShowWindow(janela, SW_SHOW);
  SetForegroundWindow(janela);
}

bool ForwardToMainInstance(const std::vector<std::string> &args, const OpcoesDoEncaminhamento &opcoes) {
  HWND alvo = nullptr;
  for (int i = 0; i < opcoes.buscas && !alvo; ++i) {
    alvo = acharJanelaPrincipal();
    if (!alvo && i + 1 < opcoes.buscas) std::this_thread::sleep_for(opcoes.pausa);
  }
  if (!alvo) return false;
  if (const auto link = linkParaEncaminhar(args)) {
    if (const auto registro = montarRegistro(*link)) {
      COPYDATASTRUCT c = registro->copia();
      DWORD_PTR resultado = 0;
      SendMessageTimeoutW(alvo, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&c), SMTO_ABORTIFHUNG,
                          opcoes.esperaDoEnvioMs, &resultado);
    }
  }
  levantarJanela(alvo);
  return true;
}

POINT origemDaJanela(const RECT &area, UINT dpi) {
  const double escala = (dpi ? dpi : 96) / 96.0;
  const int largura = int((area.right - area.left) / escala);
  const int altura = int((area.bottom - area.top) / escala);
  POINT p;
  p.x = largura > larguraDaJanela ? (largura - larguraDaJanela) / 2 : 0;
  p.y = altura > alturaDaJanela ? (altura - alturaDaJanela) / 2 : 0;
  return p;
}

POINT origemDaJanelaPrincipal() {
  RECT area{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // GetDpiForSystem exists from Windows 10 1607; older systems count as 96.
  UINT dpi = 96;
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    using DpiDoSistema = UINT(WINAPI *)();
    if (auto f = reinterpret_cast<DpiDoSistema>(
            reinterpret_cast<void *>(GetProcAddress(user32, "GetDpiForSystem"))))
      dpi = f();
  }
  return origemDaJanela(area, dpi);
}

InicioDoRunner::InicioDoRunner(std::vector<std::string> args, const OpcoesDoEncaminhamento &opcoes)
    : _args(std::move(args)) {
  _com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (ehProcessoFlutuante(_args)) {
    _papel = Papel::flutuante;
    return;
  }
  _mutex = CreateMutexW(nullptr, FALSE, nomeDoMutex);
  if (_mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    _papel = Papel::segunda;
    ForwardToMainInstance(_args, opcoes);
    CloseHandle(_mutex);
    _mutex = nullptr;
  }
}

InicioDoRunner::~InicioDoRunner() {
  if (_com) CoUninitialize();
  if (_mutex) CloseHandle(_mutex);
}

} // namespace vexora::win
