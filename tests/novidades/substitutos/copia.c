/* Stand-ins for the update scripts under wine, built with mingw-w64 by the
   test: robocopy and PowerShell's Expand-Archive (wine's own are stubs)
   copy a folder into another; the program notes that it started; the
   installer notes its switches. */
#include <windows.h>
#include <wchar.h>

static int copiar(const wchar_t *de, const wchar_t *para) {
  wchar_t busca[MAX_PATH * 2];
  WIN32_FIND_DATAW d;
  CreateDirectoryW(para, NULL);
  swprintf(busca, MAX_PATH * 2, L"%ls\\*", de);
  HANDLE h = FindFirstFileW(busca, &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int ok = 1;
  do {
    if (!wcscmp(d.cFileName, L".") || !wcscmp(d.cFileName, L"..")) continue;
    wchar_t a[MAX_PATH * 2], b[MAX_PATH * 2];
    swprintf(a, MAX_PATH * 2, L"%ls\\%ls", de, d.cFileName);
    swprintf(b, MAX_PATH * 2, L"%ls\\%ls", para, d.cFileName);
    if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ok = copiar(a, b) && ok;
    else ok = CopyFileW(a, b, FALSE) && ok;
  } while (FindNextFileW(h, &d));
  FindClose(h);
  return ok;
}

// A note beside the program itself: its name followed by `sufixo`.
static void anotar(const wchar_t *sufixo, int argc, wchar_t **argv) {
  wchar_t p[MAX_PATH * 2];
  GetModuleFileNameW(NULL, p, MAX_PATH);
  wcscat(p, sufixo);
  HANDLE f = CreateFileW(p, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  for (int i = 1; i < argc; ++i) {
    char linha[1024];
    int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, linha, sizeof linha - 2, NULL, NULL);
    DWORD escritos;
    if (n > 0) {
      linha[n - 1] = '\n';
      WriteFile(f, linha, (DWORD)n, &escritos, NULL);
    }
  }
  CloseHandle(f);
}

int wmain(int argc, wchar_t **argv) {
  wchar_t de[MAX_PATH * 2], para[MAX_PATH * 2], falhar[MAX_PATH * 2];
#if defined(PROGRAMA)
  (void)de; (void)para; (void)falhar;
  anotar(L".iniciou", argc, argv);
  return 0;
#elif defined(INSTALADOR)
  (void)de; (void)para; (void)falhar;
  anotar(L".args", argc, argv);
  return 0;
#elif defined(EXPANDIR)
  (void)argc; (void)argv;
  if (!GetEnvironmentVariableW(L"PACOTE_EXPANDIDO", de, MAX_PATH * 2)) return 1;
  if (!GetEnvironmentVariableW(L"DESTINO_EXPANDIDO", para, MAX_PATH * 2)) return 1;
  return copiar(de, para) ? 0 : 1;
#else
  if (argc < 3) return 16;
  wcscpy(de, argv[1]);
  wcscpy(para, argv[2]);
  if (!copiar(de, para)) return 8;
  if (GetEnvironmentVariableW(L"FALHAR_DE", falhar, MAX_PATH * 2) && !_wcsicmp(falhar, de)) return 8;
  return 1;
#endif
}
