#pragma once

// The runner's start on Windows: the argument list, the kind of process, the
// single-instance mutex and the hand-over of a second launch's link to the
// main instance. The window that hosts the application stays with the host
// (Qt on the real program); this part only marks it and reads what other
// launches send it.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexora::win {

inline constexpr wchar_t nomeDoMutex[] = L"Local\\Quimbo.Vexora.MainInstance";
inline constexpr wchar_t propriedadeDaJanela[] = L"Quimbo.Vexora.MainWindow";
inline constexpr ULONG_PTR etiquetaDoLink = 0x5645584F;
// A forwarded link longer than a command-line argument can be is not one.
inline constexpr size_t maximoDoLink = 32767;

inline constexpr int larguraDaJanela = 1280;
inline constexpr int alturaDaJanela = 860;

// The command line split by the Windows rules, the program path dropped,
// every argument converted strictly to UTF-8 (an argument that is not valid
// UTF-16 stays in its place as an empty string), at most 32767 code units of
// each considered. A line that cannot be split gives an empty list.
std::vector<std::string> argumentosDaLinha(const wchar_t *linha);
std::vector<std::string> argumentosDoProcesso();

bool ehProcessoFlutuante(const std::vector<std::string> &args);

// "https://<host>/c/", the web conversation links the application reads.
std::string prefixoWebDoServico();
// The first argument that begins with "vexora://" or the web prefix, as
// written (case-sensitive).
std::optional<std::string> linkParaEncaminhar(const std::vector<std::string> &args);

// The forwarding record: the link as UTF-16 with its NUL, tagged.
struct RegistroDoLink {
  std::wstring dados; // the link and one NUL
  COPYDATASTRUCT copia() const;
};
std::optional<RegistroDoLink> montarRegistro(const std::string &linkUtf8);

// What a main window makes of a WM_COPYDATA record from another process:
// nothing when it is not ours (other tag, no data, oversized); otherwise the
// link as UTF-8, which may be empty (the window is then only raised). The
// text is a link to be parsed by the application, never anything to run.
std::optional<std::string> lerRegistro(const COPYDATASTRUCT *registro);

bool marcarJanelaPrincipal(HWND janela);
// The first top-level window that carries the property with a non-zero value
// and belongs to a process running this program's own image; any other
// window can set the property too.
HWND acharJanelaPrincipal();
void levantarJanela(HWND janela);

struct OpcoesDoEncaminhamento {
  int buscas = 40;
  std::chrono::milliseconds pausa{50};
  UINT esperaDoEnvioMs = 2000;
};

// Second launch: finds the main window, sends it the first link among the
// arguments and raises it. False when no main window showed up.
bool ForwardToMainInstance(const std::vector<std::string> &args,
                           const OpcoesDoEncaminhamento &opcoes = {});

// Where the main window goes on the primary monitor, in logical pixels: half
// of the work area's excess over 1280 x 860, from the screen's corner.
POINT origemDaJanela(const RECT &areaDeTrabalho, UINT dpi);
POINT origemDaJanelaPrincipal();

// The process's start, in order: COM in a single-threaded apartment, the
// argument list, the kind of process and, outside floating windows, the
// mutex. A second launch has already forwarded its link when the constructor
// returns. The destructor closes the mutex and leaves the apartment.
class InicioDoRunner {
public:
  enum class Papel { principal, flutuante, segunda };

  explicit InicioDoRunner(std::vector<std::string> args = argumentosDoProcesso(),
                          const OpcoesDoEncaminhamento &opcoes = {});
  ~InicioDoRunner();
  InicioDoRunner(const InicioDoRunner &) = delete;
  InicioDoRunner &operator=(const InicioDoRunner &) = delete;

  Papel papel() const { return _papel; }
  const std::vector<std::string> &argumentos() const { return _args; }
  // A main instance that could not create the mutex runs unguarded.
  bool temMutex() const { return _mutex != nullptr; }

private:
  std::vector<std::string> _args;
  Papel _papel = Papel::principal;
  HANDLE _mutex = nullptr;
  bool _com = false;
};

} // namespace vexora::win
