#include "registro_uia.h"

#include "apoio.h"

#include <windows.h>

#include <string>

namespace registro_uia {

namespace {
const wchar_t chave[] = L"Software\\Classes\\CLSID\\{ff48dba4-60ef-4201-aa87-54103eef594e}";
}

bool registrar() {
  HKEY k = nullptr;
  const std::wstring sub = std::wstring(chave) + L"\\InprocServer32";
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::wstring dll = apoio::aoLado(L"uia_substituta.dll");
  const wchar_t modelo[] = L"Both";
  RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(dll.c_str()),
                 DWORD((dll.size() + 1) * sizeof(wchar_t)));
  RegSetValueExW(k, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE *>(modelo), sizeof modelo);
  RegCloseKey(k);
  return true;
}

void remover() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, chave); }

long vivos() {
  HMODULE m = GetModuleHandleW(apoio::aoLado(L"uia_substituta.dll").c_str());
  if (!m) return -1;
  using Contagem = long (*)();
  auto f = reinterpret_cast<Contagem>(reinterpret_cast<void *>(GetProcAddress(m, "vivosDaUia")));
  return f ? f() : -1;
}

} // namespace registro_uia
