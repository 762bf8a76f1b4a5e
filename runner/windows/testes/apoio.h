#pragma once

// Helpers of the Win32 tests: programs beside the test program, started
// with their own arguments and environment, and the lines they write.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace apoio {

std::wstring pastaDoPrograma();
std::wstring aoLado(const std::wstring &nome);
// A fresh file name in the temporary folder.
std::wstring arquivoNovo(const std::wstring &prefixo);
std::vector<std::string> linhas(const std::wstring &arquivo);

// Quotes one argument by the rules CommandLineToArgvW reads.
std::wstring citar(const std::wstring &arg);

class Processo {
public:
  Processo(const std::wstring &programa, const std::vector<std::wstring> &args,
           const std::vector<std::pair<std::wstring, std::wstring>> &ambiente = {});
  ~Processo();
  Processo(const Processo &) = delete;
  Processo &operator=(const Processo &) = delete;

  bool iniciado() const { return _pi.hProcess != nullptr; }
  DWORD pid() const { return _pi.dwProcessId; }
  // The exit code, or STILL_ACTIVE when it did not end in time.
  DWORD esperar(std::chrono::milliseconds limite);
  // Waits until it handles its input queue with nothing pending.
  bool ocioso(std::chrono::milliseconds limite) const {
    return _pi.hProcess && WaitForInputIdle(_pi.hProcess, DWORD(limite.count())) == 0;
  }
  // Closes its top-level windows; ends it when they do not go.
  void fechar();
  // Its first visible top-level window, waiting for it.
  HWND janela(std::chrono::milliseconds limite = std::chrono::milliseconds(10000)) const;

private:
  PROCESS_INFORMATION _pi{};
};

// Polls until the condition holds, handling this thread's messages.
bool esperarAte(const std::function<bool()> &condicao,
                std::chrono::milliseconds limite = std::chrono::milliseconds(10000));

bool sobWine();

} // namespace apoio

#include "runner/windows/valor.h"

#include <ostream>

namespace vexora::win {
// Readable values in test failures.
void PrintTo(const Valor &v, std::ostream *os);
} // namespace vexora::win
