// The Windows calls of the atomic file replacement, on a real file system.

#include "data/arquivos/arquivo_atomico_nucleo_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace arquivo_atomico::nucleo;

namespace {

// Wine's ntdll exports this function and the one in Windows does not. GetModuleHandleW adds no
// reference, so there is nothing to release.
bool sobWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Gives each test its own temporary folder, named by process id and tick count, and the small file
// helpers the tests share.
class Pasta : public testing::Test {
protected:
  void SetUp() override {
    wchar_t t[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, t);
    pasta = std::wstring(t) + L"vexora-atomico-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    // Creating a folder that already exists fails, so a name clash stops the test before it can
    // work on another run's files.
    ASSERT_TRUE(CreateDirectoryW(pasta.c_str(), nullptr));
  }
  void TearDown() override {
    // RemoveDirectoryW takes only an empty folder. A test that leaves a file under another name
    // has to add that name here, or the folder stays behind.
    for (const wchar_t *n : {L"\\alvo.json", L"\\alvo.json.tmp", L"\\outro.tmp"}) DeleteFileW((pasta + n).c_str());
    RemoveDirectoryW(pasta.c_str());
  }
  std::wstring em(const wchar_t *nome) const { return pasta + L"\\" + nome; }
  // Reads in binary, so the bytes compare exactly. A missing file also reads as empty text; use
  // existe to tell the two apart.
  static std::string ler(const std::wstring &caminho) {
    std::ifstream f(std::filesystem::path(caminho), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static bool existe(const std::wstring &caminho) { return GetFileAttributesW(caminho.c_str()) != INVALID_FILE_ATTRIBUTES; }
  static void gravar(const std::wstring &caminho, const std::string &s) {
    ASSERT_EQ(gravarEDescarregar(caminho.c_str(), s.data(), s.size()), 0u);
  }
  // One attempt as ArquivoAtomico makes it: by handle, else by name.
  static std::optional<Falha> trocar(const std::wstring &de, const std::wstring &para, std::optional<Falha> *primeira = nullptr) {
    // An empty result means success, so EXPECT_FALSE(trocar(...)) reads as "no failure". The
    // outcome of the first way goes to primeira even when the second way then succeeds, so a test
    // can see which one did the work.
    auto f = renomearPorIdentificador(de.c_str(), para.c_str());
    if (primeira) *primeira = f;
    if (!f) return std::nullopt;
    return moverPorNome(de.c_str(), para.c_str());
  }
  std::wstring pasta;
};

TEST_F(Pasta, SubstituiOAlvoExistenteEmUmPasso) {
  const std::wstring alvo = em(L"alvo.json"), tmp = em(L"alvo.json.tmp");
  gravar(alvo, "{\"versao\":1}");
  gravar(tmp, "{\"versao\":2}");
  EXPECT_FALSE(trocar(tmp, alvo));
  EXPECT_EQ(ler(alvo), "{\"versao\":2}");
  // The temporary file was renamed, not copied, so its old name must be gone.
  EXPECT_FALSE(existe(tmp));

  // Into a target that does not exist yet.
  DeleteFileW(alvo.c_str());
  gravar(tmp, "novo");
  EXPECT_FALSE(trocar(tmp, alvo));
  EXPECT_EQ(ler(alvo), "novo");
}

TEST_F(Pasta, AlvoAbertoPorOutroComLeituraCompartilhadaAindaESubstituido) {
  if (sobWine()) GTEST_SKIP() << "wine 8 has no rename with POSIX semantics (FileRenameInfoEx)";
  const std::wstring alvo = em(L"alvo.json"), tmp = em(L"alvo.json.tmp");
  gravar(alvo, "antigo");
  gravar(tmp, "novo");
  // A reader that lets others delete: the usual way to open a document.
  HANDLE leitor = CreateFileW(alvo.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(leitor, INVALID_HANDLE_VALUE);
  const auto r = trocar(tmp, alvo);
  // Closed before the checks, so a failing one cannot leave the file open and keep TearDown from
  // removing it. The message below reads r only when the check fails, and then r holds a value.
  CloseHandle(leitor);
  EXPECT_FALSE(r) << r->fase << "=" << r->codigo;
  EXPECT_EQ(ler(alvo), "novo");
}

TEST_F(Pasta, AlvoTrancadoRecusaAsDuasFormasEGuardaOConteudo) {
  const std::wstring alvo = em(L"alvo.json"), tmp = em(L"alvo.json.tmp");
  gravar(alvo, "antigo");
  gravar(tmp, "novo");
  // Shares reading only. Without FILE_SHARE_DELETE Windows lets nobody rename over or delete the
  // file while this handle is open.
  HANDLE trava = CreateFileW(alvo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(trava, INVALID_HANDLE_VALUE);
  std::optional<Falha> primeira;
  const auto r = trocar(tmp, alvo, &primeira);
  ASSERT_TRUE(primeira);
  ASSERT_TRUE(r);
  // The two phase names prove that both ways were tried, first by handle and then by name.
  EXPECT_STREQ(primeira->fase, "FileRenameInfoEx") << primeira->codigo;
  EXPECT_STREQ(r->fase, "MoveFileEx");
  // Sharing or access conflicts: worth retrying.
  EXPECT_TRUE(r->codigo == ERROR_SHARING_VIOLATION || r->codigo == ERROR_ACCESS_DENIED) << r->codigo;
  EXPECT_EQ(ler(alvo), "antigo");
  // The retry below needs the lock gone and the temporary file still there, so a refused attempt
  // must not consume its source.
  CloseHandle(trava);
  // Once the other process lets go, the next attempt goes through.
  EXPECT_FALSE(trocar(tmp, alvo));
  EXPECT_EQ(ler(alvo), "novo");
}

TEST_F(Pasta, FalhasPermanentesDizemAFaseEOCodigo) {
  std::optional<Falha> primeira;
  // The source is missing, so the two ways fail at different points: the first on opening the
  // temporary file, the second in the move itself.
  const auto r = trocar(em(L"nao-existe.tmp"), em(L"alvo.json"), &primeira);
  ASSERT_TRUE(primeira && r);
  EXPECT_STREQ(primeira->fase, "CreateFile(temporario)");
  EXPECT_EQ(primeira->codigo, DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_STREQ(r->fase, "MoveFileEx");
  EXPECT_EQ(r->codigo, DWORD(ERROR_FILE_NOT_FOUND));

  const std::string bytes = "x";
  // A missing folder gives a different code from a missing file.
  EXPECT_EQ(gravarEDescarregar(em(L"sem-pasta\\a.tmp").c_str(), bytes.data(), 1), DWORD(ERROR_PATH_NOT_FOUND));
  // Deleting what is not there counts as done, so cleanup can run without first checking for the
  // file.
  EXPECT_EQ(apagar(em(L"nao-existe.tmp").c_str()), 0u);
  gravar(em(L"outro.tmp"), "");
  EXPECT_EQ(ler(em(L"outro.tmp")), "");
  EXPECT_EQ(apagar(em(L"outro.tmp").c_str()), 0u);
  EXPECT_FALSE(existe(em(L"outro.tmp")));
}

} // namespace
