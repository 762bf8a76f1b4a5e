#pragma once

// A program in a Windows pseudo console (ConPTY): plain Win32, no Qt, so its
// tests also run under wine. Reads block; the caller reads on a thread of
// its own.

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>

namespace vexora::terminal {

class ConsoleVirtual {
public:
  ConsoleVirtual() = default;
  ~ConsoleVirtual();
  ConsoleVirtual(const ConsoleVirtual &) = delete;
  ConsoleVirtual &operator=(const ConsoleVirtual &) = delete;

  // Starts `linhaDeComando` in `pasta` (empty: the current one) with
  // `ambiente` (a block of NUL-ended "NAME=value" strings ending in one more
  // NUL; empty: the program's own). False with `erro` set on failure.
  bool iniciar(const std::wstring &linhaDeComando, const std::wstring &pasta, const std::wstring &ambiente, int colunas,
               int linhas, std::wstring *erro);
  // Bytes the program printed: 0 once its console is gone.
  size_t ler(char *destino, size_t tamanho);
  bool escrever(const char *dados, size_t tamanho);
  bool redimensionar(int colunas, int linhas);
  // Waits for the program's end (ms < 0: forever) and answers its exit code,
  // -1 while it still runs.
  long esperar(int ms);
  void matar();
  // Closes the pseudo console: the reader's last read returns 0.
  void fechar();
  HANDLE processo() const { return _processo; }

private:
  void *_console = nullptr;  // HPCON
  HANDLE _entrada = INVALID_HANDLE_VALUE;  // we write
  HANDLE _saida = INVALID_HANDLE_VALUE;    // we read
  HANDLE _processo = nullptr;
};

} // namespace vexora::terminal
#endif
