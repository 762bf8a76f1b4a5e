// The Windows lookup of an editor on the search path, over folders on PATH
// holding a batch file and an ".exe" of the same name. where.exe is the
// stand-in built beside this test (Wine 8's own prints nothing).

#include "core/projetos/ide_externa_nucleo_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using namespace ide_externa::nucleo;

namespace {

class NoPath : public testing::Test {
protected:
  void SetUp() override {
    wchar_t t[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, t);
    raiz = std::wstring(t) + L"vexora-ide-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(raiz.c_str(), nullptr));
    for (const wchar_t *p : {L"\\um", L"\\dois"}) ASSERT_TRUE(CreateDirectoryW((raiz + p).c_str(), nullptr));
    for (const wchar_t *a : {L"\\um\\editor.bat", L"\\dois\\editor.exe", L"\\um\\sobat.bat"}) criar(raiz + a);
    wchar_t antes[32767] = {};
    GetEnvironmentVariableW(L"PATH", antes, 32767);
    pathAntes = antes;
    const std::wstring novo = raiz + L"\\um;" + raiz + L"\\dois;" + pathAntes;
    SetEnvironmentVariableW(L"PATH", novo.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"PATH", pathAntes.c_str());
    for (const wchar_t *a : {L"\\um\\editor.bat", L"\\dois\\editor.exe", L"\\um\\sobat.bat"}) DeleteFileW((raiz + a).c_str());
    for (const wchar_t *p : {L"\\um", L"\\dois", L""}) RemoveDirectoryW((raiz + p).c_str());
  }
  static void criar(const std::wstring &c) {
    HANDLE h = CreateFileW(c.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "@echo off\r\n", 11, &n, nullptr);
    CloseHandle(h);
  }
  std::wstring raiz, pathAntes;
};

std::string estreito(const std::optional<std::wstring> &w) {
  if (!w) return "(nenhum)";
  return std::string(w->begin(), w->end());
}

// where.exe lists the batch file first: the ".exe" after it is the answer.
TEST_F(NoPath, ExeDepoisDoLote) {
  const std::optional<std::wstring> r = noPath(L"editor");
  ASSERT_TRUE(r) << estreito(r);
  EXPECT_EQ(_wcsicmp(r->c_str(), (raiz + L"\\dois\\editor.exe").c_str()), 0) << estreito(r);
}

TEST_F(NoPath, SoLoteOuNadaNaoAcha) {
  EXPECT_FALSE(noPath(L"sobat")) << estreito(noPath(L"sobat"));
  EXPECT_FALSE(noPath(L"nao-ha-editor-com-este-nome"));
}

// A where.exe slower than the limit counts as not found, and is not waited for.
TEST_F(NoPath, WhereLentoNaoAcha) {
  SetEnvironmentVariableW(L"WHERE_SUBSTITUTO_LENTO", L"1");
  const ULONGLONG antes = GetTickCount64();
  const std::optional<std::wstring> r = noPath(L"editor", 2000);
  const ULONGLONG passou = GetTickCount64() - antes;
  SetEnvironmentVariableW(L"WHERE_SUBSTITUTO_LENTO", nullptr);
  EXPECT_FALSE(r) << estreito(r);
  EXPECT_LT(passou, 4500u);
}

TEST(LinhasDoWhere, QuebrasEBrancos) {
  const std::vector<std::wstring> esperado = {L"C:\\a b\\x.exe", L"D:\\y.bat"};
  EXPECT_EQ(linhas(L"\r\n  C:\\a b\\x.exe  \r\n\r\n\nD:\\y.bat\n"), esperado);
  EXPECT_TRUE(linhas(L"\r\n \r\n").empty());
}

TEST(LinhasDoWhere, SoExeQueExiste) {
  wchar_t sistema[MAX_PATH] = {};
  GetSystemDirectoryW(sistema, MAX_PATH);
  const std::wstring cmd = std::wstring(sistema) + L"\\CMD.EXE";
  const std::vector<std::wstring> ls = {L"C:\\nao\\existe.exe", std::wstring(sistema), cmd};
  EXPECT_EQ(primeiroExe(ls), cmd);
  EXPECT_FALSE(primeiroExe({L"C:\\nao\\existe.exe"}));
}

} // namespace
