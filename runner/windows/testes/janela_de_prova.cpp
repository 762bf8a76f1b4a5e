// A small window with known controls for the device-control tests. It
// writes what reaches it (clicks, wheel, drag ends) as lines to the file
// named by --registro=, and with --muitos=N holds N buttons instead.
//   Enviar (101)  edit (102)  password "segredo" (103)  static (104)
//   hidden button (105)  zero-size button (106)  empty-text button (107)
//   check box "Enviar depois" (108, first in order), long name (109)

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

FILE *g_registro = nullptr;

void anotar(const char *formato, int a = 0, int b = 0) {
  if (!g_registro) return;
  std::fprintf(g_registro, formato, a, b);
  std::fputc('\n', g_registro);
  std::fflush(g_registro);
}

LRESULT CALLBACK procedimento(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_COMMAND:
    if (HIWORD(w) == BN_CLICKED) anotar("clique %d", LOWORD(w));
    return 0;
  case WM_MOUSEWHEEL:
    anotar("roda %d", GET_WHEEL_DELTA_WPARAM(w));
    return 0;
  case WM_LBUTTONDOWN:
    anotar("desce %d,%d", short(LOWORD(l)), short(HIWORD(l)));
    return 0;
  case WM_LBUTTONUP:
    anotar("sobe %d,%d", short(LOWORD(l)), short(HIWORD(l)));
    return 0;
  case WM_RBUTTONUP:
    anotar("direito %d,%d", short(LOWORD(l)), short(HIWORD(l)));
    return 0;
  case WM_COPYDATA:
    anotar("copydata");
    return TRUE;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

HWND controle(HWND pai, const wchar_t *classe, const wchar_t *texto, DWORD estilo, int id, int x, int y,
              int l, int a) {
  return CreateWindowExW(0, classe, texto, WS_CHILD | estilo, x, y, l, a, pai,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instancia, HINSTANCE, PWSTR, int) {
  int muitos = -1;
  bool marcar = false;
  int argc = 0;
  LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a.rfind(L"--registro=", 0) == 0) g_registro = _wfopen(a.substr(11).c_str(), L"w");
    if (a.rfind(L"--muitos=", 0) == 0) muitos = std::stoi(a.substr(9));
    // An impostor: another program's window that claims to be the main one.
    if (a == L"--marcar") marcar = true;
  }
  LocalFree(argv);

  WNDCLASSW c{};
  c.lpfnWndProc = procedimento;
  c.hInstance = instancia;
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  c.lpszClassName = L"JanelaDeProvaVexora";
  RegisterClassW(&c);
  HWND janela = CreateWindowExW(0, c.lpszClassName, L"Janela de prova Vexora", WS_OVERLAPPEDWINDOW, 40, 40,
                                640, 480, nullptr, nullptr, instancia, nullptr);
  const DWORD visivel = WS_VISIBLE;
  if (muitos >= 0) {
    for (int i = 0; i < muitos; ++i)
      controle(janela, L"BUTTON", (L"Botão " + std::to_wstring(i)).c_str(), visivel | WS_TABSTOP, 1000 + i,
               4 + (i % 10) * 60, 4 + (i / 10) * 26, 56, 22);
  } else {
    // The check box comes first in the tree: a search for "enviar" must
    // still prefer the button whose name is exactly that.
    controle(janela, L"BUTTON", L"Enviar depois", visivel | BS_AUTOCHECKBOX, 108, 10, 240, 200, 30);
    controle(janela, L"BUTTON", L"Enviar", visivel | WS_TABSTOP | BS_PUSHBUTTON, 101, 10, 10, 120, 30);
    controle(janela, L"EDIT", L"", visivel | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 102, 10, 50, 300, 26);
    controle(janela, L"EDIT", L"segredo", visivel | WS_TABSTOP | WS_BORDER | ES_PASSWORD, 103, 10, 90, 300, 26);
    controle(janela, L"STATIC", L"Rótulo de prova", visivel, 104, 10, 130, 200, 24);
    controle(janela, L"BUTTON", L"Oculto", WS_TABSTOP, 105, 10, 160, 120, 30);
    controle(janela, L"BUTTON", L"Sem tamanho", visivel | WS_TABSTOP, 106, 10, 200, 0, 0);
    controle(janela, L"BUTTON", L"", visivel, 107, 140, 10, 60, 30);
    controle(janela, L"STATIC", std::wstring(300, L'x').c_str(), visivel, 109, 10, 280, 600, 24);
  }
  if (marcar) SetPropW(janela, L"Quimbo.Vexora.MainWindow", reinterpret_cast<HANDLE>(1));
  ShowWindow(janela, SW_SHOWNORMAL);
  UpdateWindow(janela);
  SetForegroundWindow(janela);
  anotar("pronta");

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (g_registro) std::fclose(g_registro);
  return 0;
}
