#include "ia_local/instrucoes_do_processador.h"

#include <windows.h>

std::pair<bool, bool> instrucoesDoProcessador() {
  // Looked up at run time: a kernel32 without it leaves both false.
  HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
  if (!kernel32) return {false, false};
  using Consulta = int(WINAPI *)(unsigned int);
  const auto consultar = reinterpret_cast<Consulta>(
      reinterpret_cast<void *>(GetProcAddress(kernel32, "IsProcessorFeaturePresent")));
  std::pair<bool, bool> r{false, false};
  if (consultar) {
    // PF_AVX2_INSTRUCTIONS_AVAILABLE and PF_AVX512F_INSTRUCTIONS_AVAILABLE.
    r = {consultar(40) != 0, consultar(41) != 0};
  }
  FreeLibrary(kernel32);
  return r;
}
