// The runner's Win32 start with a plain window in place of the Qt one: the
// same argument list, process kinds, mutex, window property and link
// forwarding as the program, for the tests under wine. Lines go to the file
// named by VEXORA_PROVA_REGISTRO: "papel <kind>", "link <text>" for each
// forwarded link, "fim" when the loop ends.

#include "runner/windows/inicio.h"
#include "runner/windows/texto.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vexora::win;

namespace {

FILE *g_registro = nullptr;

void anotar(const std::string &linha) {
  if (!g_registro) return;
  std::fputs((linha + "\n").c_str(), g_registro);
  std::fflush(g_registro);
}

LRESULT CALLBACK procedimento(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COPYDATA) {
    if (const auto link = lerRegistro(reinterpret_cast<const COPYDATASTRUCT *>(l))) {
      if (!link->empty()) anotar("link " + *link);
      else anotar("levantada");
      levantarJanela(h);
      return TRUE;
    }
  }
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instancia, HINSTANCE, PWSTR, int) {
  if (const wchar_t *caminho = _wgetenv(L"VEXORA_PROVA_REGISTRO")) g_registro = _wfopen(caminho, L"a");
  OpcoesDoEncaminhamento opcoes;
  InicioDoRunner inicio(argumentosDoProcesso(), opcoes);
  switch (inicio.papel()) {
  case InicioDoRunner::Papel::segunda:
    anotar("papel segunda");
    return 0;
  case InicioDoRunner::Papel::flutuante:
    anotar("papel flutuante");
    break;
  case InicioDoRunner::Papel::principal:
    anotar(inicio.temMutex() ? "papel principal" : "papel principal sem mutex");
    break;
  }
  for (size_t i = 0; i < inicio.argumentos().size(); ++i)
    anotar("arg " + std::to_string(i) + " " + inicio.argumentos()[i]);

  WNDCLASSW c{};
  c.lpfnWndProc = procedimento;
  c.hInstance = instancia;
  c.hIcon = LoadIconW(instancia, MAKEINTRESOURCEW(101));
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.lpszClassName = L"RunnerDeProvaVexora";
  RegisterClassW(&c);
  const POINT origem = origemDaJanelaPrincipal();
  HWND janela = CreateWindowExW(0, c.lpszClassName, L"Zade Vexora IA", WS_OVERLAPPEDWINDOW, origem.x, origem.y,
                                larguraDaJanela, alturaDaJanela, nullptr, nullptr, instancia, nullptr);
  if (!janela) return 1;
  // A late main window: second launches must wait for it.
  if (const wchar_t *atraso = _wgetenv(L"VEXORA_PROVA_ATRASO_MS")) Sleep(DWORD(_wtoi(atraso)));
  if (inicio.papel() == InicioDoRunner::Papel::principal) marcarJanelaPrincipal(janela);
  ShowWindow(janela, SW_SHOWNORMAL);
  anotar("janela");

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  anotar("fim");
  if (g_registro) std::fclose(g_registro);
  return 0;
}
