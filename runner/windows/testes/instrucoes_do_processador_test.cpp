// The local AI's processor-feature query (ia_local), through kernel32.

#include "ia_local/instrucoes_do_processador.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

bool sobWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

// Under wine the answers are the host processor's: /proc/cpuinfo, seen
// through the Z: drive, is the independent reader.
TEST(InstrucoesDoProcessador, ConferemComAsFlagsDoProcessador) {
  if (!sobWine()) GTEST_SKIP() << "só sob o wine há um /proc/cpuinfo para conferir";
  std::ifstream cpuinfo("Z:\\proc\\cpuinfo");
  ASSERT_TRUE(cpuinfo);
  std::string linha;
  std::set<std::string> flags;
  while (std::getline(cpuinfo, linha)) {
    if (linha.rfind("flags", 0) != 0) continue;
    std::istringstream partes(linha.substr(linha.find(':') + 1));
    for (std::string f; partes >> f;) flags.insert(f);
    break;
  }
  ASSERT_FALSE(flags.empty());
  const auto [avx2, avx512] = instrucoesDoProcessador();
  EXPECT_EQ(avx2, flags.count("avx2") == 1);
  EXPECT_EQ(avx512, flags.count("avx512f") == 1);
}
