/*
 * Turns a named action and its arguments into Windows mouse, keyboard and window calls, and
 * reports the outcome as a map with ok and mensagem. PerformAction passes the name to executar,
 * which picks a helper; the helpers check their arguments, build INPUT events and send them
 * through EntradaDoSistema. Cursor moves, pauses and the screen bounds go through that object too,
 * so a caller can replace them, while window focus and the text search ask Windows directly.
 * Success means that Windows accepted the input, not that the target reacted to it.
 */
#include "runner/windows/acoes.h"

#include "runner/windows/controle_aparelho.h"
#include "runner/windows/texto.h"

#include <algorithm>
#include <thread>

namespace vexora::win {

namespace {

INPUT eventoDoMouse(DWORD flags, DWORD dados = 0) {
  INPUT i{};
  i.type = INPUT_MOUSE;
  i.mi.dwFlags = flags;
  i.mi.mouseData = dados;
  return i;
}

// A key event carries either a virtual key in vk or, with KEYEVENTF_UNICODE, a UTF-16 unit in
// unidade; the unused one is 0.
INPUT eventoDaTecla(WORD vk, WORD unidade, DWORD flags) {
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = vk;
  i.ki.wScan = unidade;
  i.ki.dwFlags = flags;
  return i;
}

// Right and bottom are exclusive: on a screen from 0 to 1920, x = 1919 is inside and 1920 is not.
bool dentro(const RECT &tela, int x, int y) {
  return x >= tela.left && x < tela.right && y >= tela.top && y < tela.bottom;
}

// SendInput returns how many events it inserted, so a smaller count means that some input was
// blocked.
bool todos(const EntradaDoSistema &e, const std::vector<INPUT> &eventos) {
  return e.enviar(eventos) == UINT(eventos.size());
}

// A point the caller gave, inside the virtual screen (monitors left of or
// above the primary one have negative coordinates).
std::optional<POINT> pontoDe(const Valor &args, const char *cx, const char *cy, const EntradaDoSistema &e) {
  const auto x = argumento::inteiro(args, cx), y = argumento::inteiro(args, cy);
  if (!x || !y || !dentro(e.telaVirtual(), *x, *y)) return std::nullopt;
  return POINT{*x, *y};
}

// A "botao" other than "direito", or none, means the left button.
bool clicarNoPonto(const Valor &args, const EntradaDoSistema &e) {
  const auto p = pontoDe(args, "x", "y", e);
  if (!p) return false;
  return ClickAt(p->x, p->y, argumento::texto(args, "botao").value_or("") == "direito", e);
}

bool arrastar(const Valor &args, const EntradaDoSistema &e) {
  const auto de = pontoDe(args, "x", "y", e), para = pontoDe(args, "x2", "y2", e);
  if (!de || !para) return false;
  // Split over 20 steps, the default 500 ms pauses 25 ms a step; the limits give 5 to 250 ms.
  const int duracao = std::clamp(argumento::inteiro(args, "duracao_ms").value_or(500), 100, 5000);
  if (!e.posicionarCursor(de->x, de->y)) return false;
  const bool desceu = todos(e, {eventoDoMouse(MOUSEEVENTF_LEFTDOWN)});
  if (desceu) {
    // Starts at 1 because the cursor is already at the origin. From x = 10 to 110 the first step
    // lands on 15 and the twentieth exactly on 110.
    for (int i = 1; i <= 20; ++i) {
      // int64 keeps the products exact; the division truncates toward zero.
      const int x = int(de->x + (int64_t(para->x) - de->x) * i / 20);
      const int y = int(de->y + (int64_t(para->y) - de->y) * i / 20);
      e.posicionarCursor(x, y);
      e.pausar(std::chrono::milliseconds(duracao / 20));
    }
  }
  // The button is let go even after a refused press.
  const bool subiu = todos(e, {eventoDoMouse(MOUSEEVENTF_LEFTUP)});
  return desceu && subiu;
}

bool rolar(const Valor &args, const EntradaDoSistema &e) {
  int32_t delta = argumento::inteiro(args, "delta").value_or(-3);
  // Small values count as wheel notches and larger ones as raw wheel units: the default -3 becomes
  // -360, while 240 stays 240.
  if (delta > -WHEEL_DELTA && delta < WHEEL_DELTA) delta *= WHEEL_DELTA;
  return todos(e, {eventoDoMouse(MOUSEEVENTF_WHEEL, DWORD(delta))});
}

bool digitar(const Valor &args, const EntradaDoSistema &e) {
  const auto texto = argumento::texto(args, "texto");
  if (!texto) return false;
  const std::wstring largo = utf16Estrito(*texto);
  // Text that is not UTF-8 would type nothing and look done.
  if (largo.empty() && !texto->empty()) return false;
  return TypeText(largo, e);
}

// A missing list gives no names, which PressKeyChord refuses; entries that are not strings are
// skipped.
std::vector<std::string> nomesDaLista(const Lista *l) {
  std::vector<std::string> nomes;
  if (!l) return nomes;
  for (const Valor &v : *l)
    if (const std::string *s = v.como<std::string>()) nomes.push_back(*s);
  return nomes;
}

struct BuscaDeJanela {
  std::wstring procurado;
  HWND exata = nullptr;
  HWND parcial = nullptr;
};

// Returning FALSE ends the enumeration, so an exact title wins at once. A partial match is only
// remembered, the first one found, while the search for an exact one goes on.
BOOL CALLBACK examinarTitulo(HWND janela, LPARAM dados) {
  auto *b = reinterpret_cast<BuscaDeJanela *>(dados);
  if (!IsWindowVisible(janela)) return TRUE;
  wchar_t titulo[512] = {};
  const int n = GetWindowTextW(janela, titulo, 512);
  if (n <= 0) return TRUE;
  const std::wstring baixo = minusculas(std::wstring(titulo, size_t(n)));
  if (baixo == b->procurado) {
    b->exata = janela;
    return FALSE;
  }
  if (!b->parcial && baixo.find(b->procurado) != std::wstring::npos) b->parcial = janela;
  return TRUE;
}

bool focarJanela(const Valor &args) {
  const std::wstring procurado = minusculas(utf16Estrito(argumento::texto(args, "texto").value_or("")));
  // An empty text is contained in every title and would bring up an arbitrary window.
  if (procurado.empty()) return false;
  BuscaDeJanela b;
  b.procurado = procurado;
  EnumWindows(examinarTitulo, reinterpret_cast<LPARAM>(&b));
  HWND alvo = b.exata ? b.exata : b.parcial;
  if (!alvo) return false;
  // A minimized window is restored first, since bringing it to the foreground alone would leave it
  // minimized.
  if (IsIconic(alvo)) ShowWindow(alvo, SW_RESTORE);
  BringWindowToTop(alvo);
  return SetForegroundWindow(alvo) != FALSE;
}

// An unknown or empty action falls through to false, which PerformAction reports as a refusal.
bool executar(const std::string &acao, const Valor &args, const EntradaDoSistema &e) {
  if (acao == "clicar") return clicarNoPonto(args, e);
  if (acao == "duplo_clique") {
    if (!clicarNoPonto(args, e)) return false;
    // Both clicks must fall within the system's double-click time, 500 ms by default.
    e.pausar(std::chrono::milliseconds(110));
    return clicarNoPonto(args, e);
  }
  if (acao == "clicar_texto") {
    const auto alvo = FindTextTarget(utf16Estrito(argumento::texto(args, "texto").value_or("")), e.busca);
    return alvo && dentro(e.telaVirtual(), alvo->x, alvo->y) && ClickAt(alvo->x, alvo->y, false, e);
  }
  if (acao == "mover") {
    const auto x = argumento::inteiro(args, "x"), y = argumento::inteiro(args, "y");
    return x && y && e.posicionarCursor(*x, *y);
  }
  if (acao == "arrastar") return arrastar(args, e);
  if (acao == "rolar") return rolar(args, e);
  if (acao == "digitar") return digitar(args, e);
  if (acao == "tecla") {
    const auto nome = argumento::texto(args, "tecla");
    return nome && PressKeyChord({*nome}, e);
  }
  if (acao == "atalho") return PressKeyChord(nomesDaLista(argumento::lista(args, "teclas")), e);
  if (acao == "focar_janela") return focarJanela(args);
  if (acao == "voltar") return PressKeyChord({"alt", "left"}, e);
  // Here "inicio" presses the Windows key; as a key name in KeyCodeFromName it means Home.
  if (acao == "inicio") return PressKeyChord({"win"}, e);
  if (acao == "recentes") return PressKeyChord({"alt", "tab"}, e);
  return false;
}

} // namespace

const EntradaDoSistema &entradaDoWindows() {
  static const EntradaDoSistema e{
      [](const std::vector<INPUT> &eventos) {
        return eventos.empty() ? 0u
                               : SendInput(UINT(eventos.size()), const_cast<INPUT *>(eventos.data()),
                                           sizeof(INPUT));
      },
      [](int x, int y) { return SetCursorPos(x, y) != FALSE; },
      [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); },
      [] {
        // Measured on each call, so a monitor change is noticed. A left edge of -1920 with a width
        // of 3840 gives a right edge of 1920.
        const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
      },
      {700, std::chrono::milliseconds(3000), {}},
  };
  return e;
}

std::string mensagemDaAcao(const std::string &acao, bool ok) {
  if (ok) return "Ação " + acao + " executada no Windows. Observe novamente para conferir.";
  return "O Windows recusou " + acao +
         ". Confira o alvo; janelas elevadas e a tela segura do sistema não aceitam entrada do Vexora.";
}

Mapa PerformAction(const Valor &argumentos, const EntradaDoSistema &entrada) {
  const std::string acao = argumento::texto(argumentos, "acao").value_or("");
  const bool ok = executar(acao, argumentos, entrada);
  return Mapa{{"ok", ok}, {"mensagem", mensagemDaAcao(acao, ok)}};
}

bool ClickAt(int x, int y, bool direito, const EntradaDoSistema &e) {
  if (!dentro(e.telaVirtual(), x, y)) return false;
  if (!e.posicionarCursor(x, y)) return false;
  // Press and release go in one batch, so no other input can come between them.
  return todos(e, {eventoDoMouse(direito ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                   eventoDoMouse(direito ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)});
}

// All names are resolved before anything is sent, so one unknown name presses nothing. Keys go
// down in order and up in reverse: ctrl, c down, then c, ctrl up.
bool PressKeyChord(const std::vector<std::string> &nomes, const EntradaDoSistema &e) {
  if (nomes.empty() || nomes.size() > 8) return false;
  std::vector<WORD> codigos;
  for (const std::string &n : nomes) {
    const WORD vk = KeyCodeFromName(n);
    if (!vk) return false;
    codigos.push_back(vk);
  }
  std::vector<INPUT> eventos;
  for (WORD vk : codigos) eventos.push_back(eventoDaTecla(vk, 0, 0));
  for (auto it = codigos.rbegin(); it != codigos.rend(); ++it)
    eventos.push_back(eventoDaTecla(*it, 0, KEYEVENTF_KEYUP));
  return todos(e, eventos);
}

// Sends characters rather than keys, so the keyboard layout does not matter. Each UTF-16 unit
// takes two events; a character outside the basic plane has two units and takes four.
bool TypeText(const std::wstring &texto, const EntradaDoSistema &e) {
  if (texto.empty()) return true;
  std::vector<INPUT> eventos;
  eventos.reserve(texto.size() * 2);
  for (wchar_t u : texto) {
    eventos.push_back(eventoDaTecla(0, WORD(u), KEYEVENTF_UNICODE));
    eventos.push_back(eventoDaTecla(0, WORD(u), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  return todos(e, eventos);
}

// Searches the foreground window only. The callback returns true to go on and false to stop, which
// only an exact match with a usable point does; otherwise the first partial match is the answer.
std::optional<POINT> FindTextTarget(const std::wstring &texto, const OrcamentoDoPercurso &busca) {
  if (texto.empty()) return std::nullopt;
  HWND janela = GetForegroundWindow();
  if (!janela) return std::nullopt;
  const std::wstring procurado = minusculas(texto);
  std::optional<POINT> exato, parcial;
  percorrerDescendentes(janela, busca, [&](const ElementoUia &e) {
    // Password fields and off-screen elements are never targets.
    if (e.foraDaTela() || e.senha()) return true;
    const std::wstring nome = minusculas(e.nome());
    if (nome.empty()) return true;
    const bool igual = nome == procurado;
    // Once a partial match is held, only an exact name is worth asking for a point.
    if (!igual && (parcial || nome.find(procurado) == std::wstring::npos)) return true;
    std::optional<POINT> p = e.pontoClicavel();
    if (!p) {
      const RECT r = e.retangulo();
      // Without a clickable point the middle of the rectangle serves: left 100 and right 201 give
      // x = 150. An empty rectangle gives no point.
      if (r.right > r.left && r.bottom > r.top)
        p = POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    }
    if (!p) return true;
    if (igual) {
      exato = p;
      return false;
    }
    parcial = p;
    return true;
  });
  return exato ? exato : parcial;
}

// Returns 0 for a name it does not know, which callers must treat as failure.
WORD KeyCodeFromName(const std::string &original) {
  const std::string n = minusculasAscii(original);
  if (n.size() == 1) {
    if (n[0] >= 'a' && n[0] <= 'z') return WORD(0x41 + (n[0] - 'a'));
    if (n[0] >= '0' && n[0] <= '9') return WORD(0x30 + (n[0] - '0'));
    return 0;
  }
  if (n.size() > 1 && n[0] == 'f' &&
      std::all_of(n.begin() + 1, n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int valor = 0;
    // Stops once the value passes 12, so a long run of digits cannot overflow. "f5" gives 0x74;
    // "f0" and "f13" give 0.
    for (size_t i = 1; i < n.size() && valor <= 12; ++i) valor = valor * 10 + (n[i] - '0');
    return valor >= 1 && valor <= 12 ? WORD(0x70 + valor - 1) : 0;
  }
  static const struct {
    const char *nome;
    WORD vk;
  } tabela[] = {
      {"ctrl", 0x11},     {"control", 0x11},  {"shift", 0x10},   {"alt", 0x12},      {"win", 0x5B},
      {"windows", 0x5B},  {"enter", 0x0D},    {"return", 0x0D},  {"tab", 0x09},      {"escape", 0x1B},
      {"esc", 0x1B},      {"backspace", 0x08}, {"delete", 0x2E}, {"del", 0x2E},      {"space", 0x20},
      {"espaco", 0x20},   {"left", 0x25},     {"esquerda", 0x25}, {"right", 0x27},   {"direita", 0x27},
      {"up", 0x26},       {"cima", 0x26},     {"down", 0x28},    {"baixo", 0x28},    {"home", 0x24},
      {"inicio", 0x24},   {"end", 0x23},      {"fim", 0x23},     {"pageup", 0x21},   {"pagedown", 0x22},
  };
  for (const auto &t : tabela)
    if (n == t.nome) return t.vk;
  return 0;
}

} // namespace vexora::win
