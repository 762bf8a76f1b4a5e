// Stand-in for Windows' where.exe (Wine 8 ships only a stub that prints
// nothing), from its documented behaviour: "where <name>" looks in the
// current folder and then in each folder of PATH, trying the name with each
// extension of PATHEXT (and as given, when it has one); it prints every
// match as a full path on a line of its own ended by CR LF, in the console's
// code page, and exits 0; with no match it says so on standard error and
// exits 1. Built as "where.exe" beside the tests, where CreateProcess finds
// it before the system's. WHERE_SUBSTITUTO_LENTO makes it take 5 seconds.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> partes(const std::wstring &s) {
  std::vector<std::wstring> r;
  size_t i = 0;
  while (i <= s.size()) {
    const size_t fim = s.find(L';', i);
    const std::wstring p = s.substr(i, fim == std::wstring::npos ? std::wstring::npos : fim - i);
    if (!p.empty()) r.push_back(p);
    if (fim == std::wstring::npos) break;
    i = fim + 1;
  }
  return r;
}

std::wstring variavel(const wchar_t *nome) {
  std::wstring v(32767, L'\0');
  const DWORD n = GetEnvironmentVariableW(nome, v.data(), DWORD(v.size()));
  v.resize(n);
  return v;
}

void escrever(HANDLE h, const std::wstring &linha) {
  const std::wstring l = linha + L"\r\n";
  const int n = WideCharToMultiByte(CP_OEMCP, 0, l.c_str(), int(l.size()), nullptr, 0, nullptr, nullptr);
  std::string b(size_t(n), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, l.c_str(), int(l.size()), b.data(), n, nullptr, nullptr);
  DWORD escritos = 0;
  WriteFile(h, b.data(), DWORD(b.size()), &escritos, nullptr);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (!variavel(L"WHERE_SUBSTITUTO_LENTO").empty()) Sleep(5000);
  if (argc != 2) return 2;
  const std::wstring nome = argv[1];
  std::wstring pathext = variavel(L"PATHEXT");
  if (pathext.empty()) pathext = L".COM;.EXE;.BAT;.CMD";
  std::vector<std::wstring> extensoes = partes(pathext);
  if (nome.find(L'.') != std::wstring::npos) extensoes.insert(extensoes.begin(), L"");
  std::vector<std::wstring> pastas = {L"."};
  for (const std::wstring &p : partes(variavel(L"PATH"))) pastas.push_back(p);
  int achados = 0;
  for (const std::wstring &pasta : pastas)
    for (const std::wstring &ext : extensoes) {
      const std::wstring c = pasta + L"\\" + nome + ext;
      const DWORD a = GetFileAttributesW(c.c_str());
      if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) continue;
      wchar_t cheio[MAX_PATH] = {};
      GetFullPathNameW(c.c_str(), MAX_PATH, cheio, nullptr);
      escrever(GetStdHandle(STD_OUTPUT_HANDLE), cheio);
      ++achados;
    }
  if (achados > 0) return 0;
  escrever(GetStdHandle(STD_ERROR_HANDLE), L"INFO: Could not find files for the given pattern(s).");
  return 1;
}
