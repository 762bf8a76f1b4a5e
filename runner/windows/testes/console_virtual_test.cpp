#include "core/terminal/console_virtual_win.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using vexora::terminal::ConsoleVirtual;

namespace {

// Wine 8 answers ResizePseudoConsole with a failure it does not implement.
bool sobWine() {
  HMODULE n = GetModuleHandleW(L"ntdll.dll");
  return n && GetProcAddress(n, "wine_get_version");
}

// The local terminal's pseudo console: a program starts in it, takes a new
// size and gives back its exit code. (Under wine 8 the console's pipe
// delivers no output and a resize fails, so those are Windows' own.)
TEST(ConsoleVirtual, IniciaRedimensionaEDevolveOCodigo) {
  ConsoleVirtual c;
  std::wstring erro;
  ASSERT_TRUE(c.iniciar(L"cmd.exe /c exit 3", L"", L"", 80, 24, &erro)) << std::string(erro.begin(), erro.end());
  // Drain whatever the console writes, so that it never blocks on its pipe.
  std::thread leitor([&c] {
    char buf[4096];
    while (c.ler(buf, sizeof buf) > 0) {
    }
  });
  if (!sobWine()) EXPECT_TRUE(c.redimensionar(100, 30));
  EXPECT_EQ(c.esperar(30000), 3);
  c.fechar();
  leitor.join();
}

TEST(ConsoleVirtual, ProgramaInexistenteDizPorque) {
  ConsoleVirtual c;
  std::wstring erro;
  EXPECT_FALSE(c.iniciar(L"nao-existe-vexora.exe", L"", L"", 80, 24, &erro));
  EXPECT_NE(erro.find(L"CreateProcess"), std::wstring::npos);
}

TEST(ConsoleVirtual, MatarTerminaOPrograma) {
  ConsoleVirtual c;
  std::wstring erro;
  ASSERT_TRUE(c.iniciar(L"cmd.exe /c ping -n 30 127.0.0.1", L"", L"", 80, 24, &erro));
  std::thread leitor([&c] {
    char buf[4096];
    while (c.ler(buf, sizeof buf) > 0) {
    }
  });
  EXPECT_EQ(c.esperar(0), -1);
  if (!sobWine()) EXPECT_TRUE(c.redimensionar(100, 30));
  c.matar();
  EXPECT_EQ(c.esperar(30000), 1);
  c.fechar();
  leitor.join();
}

} // namespace
