#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/arquivo_atomico_plataforma.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <io.h>
#include <vector>
#include <windows.h>

namespace arquivo_atomico {

namespace {

// The UTF-16 path handed to kernel32, with its terminating zero.
std::vector<wchar_t> larga(const QString &caminho) {
  const QString nativo = QDir::toNativeSeparators(caminho);
  std::vector<wchar_t> buffer(size_t(nativo.size()) + 1, L'\0');
  std::memcpy(buffer.data(), nativo.utf16(), size_t(nativo.size()) * sizeof(wchar_t));
  return buffer;
}

// Rename by handle with POSIX semantics: replaces a target that another
// process still has open for deletion-sharing readers.
std::optional<FalhaTroca> substituirComRenameInfoEx(const QString &temporario,
                                                    const QString &destino) {
  const auto de = larga(temporario);
  HANDLE h = CreateFileW(de.data(), DELETE | SYNCHRONIZE, 7, nullptr, 3, 128, nullptr);
  if (h == nullptr || h == INVALID_HANDLE_VALUE)
    return FalhaTroca(QStringLiteral("CreateFile(temporario)"), int(GetLastError()));

  const QString alvo = QDir::toNativeSeparators(destino);
  const size_t n = size_t(alvo.size());
  const size_t tamanho = 22 + 2 * n;
  auto *buffer = static_cast<unsigned char *>(std::calloc(tamanho, 1));
  if (!buffer) {
    CloseHandle(h);
    return FalhaTroca(QStringLiteral("FileRenameInfoEx"), ERROR_NOT_ENOUGH_MEMORY);
  }
  const quint32 flags = 3; // replace if exists | POSIX semantics
  const quint32 comprimento = quint32(2 * n);
  std::memcpy(buffer + 0, &flags, 4);
  // RootDirectory at offset 8 stays zero.
  std::memcpy(buffer + 16, &comprimento, 4);
  std::memcpy(buffer + 20, alvo.utf16(), 2 * n);
  // The 16-bit zero after the name is already there (calloc).

  const BOOL ok = SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), buffer,
                                             DWORD(tamanho));
  const DWORD erro = ok ? 0 : GetLastError();
  std::free(buffer);
  CloseHandle(h);
  if (!ok) return FalhaTroca(QStringLiteral("FileRenameInfoEx"), int(erro));
  return std::nullopt;
}

std::optional<FalhaTroca> substituirComMoveFileEx(const QString &temporario, const QString &destino) {
  const auto de = larga(temporario), para = larga(destino);
  if (MoveFileExW(de.data(), para.data(), 9)) // REPLACE_EXISTING | WRITE_THROUGH
    return std::nullopt;
  return FalhaTroca(QStringLiteral("MoveFileEx"), int(GetLastError()));
}

} // namespace

std::optional<FalhaTroca> tentarTrocar(const QString &temporario, const QString &destino) {
  auto primeira = substituirComRenameInfoEx(temporario, destino);
  if (!primeira) return std::nullopt;
  auto segunda = substituirComMoveFileEx(temporario, destino);
  if (!segunda) return std::nullopt;
  return segunda->depoisDe(*primeira);
}

void gravarTemporario(const QString &caminho, const QByteArray &bytes) {
  auto falhar = [&](DWORD erro, HANDLE h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    throw ErroDeArquivo(QStringLiteral("não consegui gravar o arquivo temporário ") + caminho +
                            QStringLiteral(" (") + ArquivoAtomico::descreverErro(int(erro)) +
                            QStringLiteral(")"),
                        caminho, int(erro), QStringLiteral("erro do Windows"));
  };
  const auto nome = larga(caminho);
  HANDLE h = CreateFileW(nome.data(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) falhar(GetLastError(), h);
  qsizetype feito = 0;
  while (feito < bytes.size()) {
    DWORD escrito = 0;
    const DWORD pedaco = DWORD(std::min<qsizetype>(bytes.size() - feito, 1 << 30));
    if (!WriteFile(h, bytes.constData() + feito, pedaco, &escrito, nullptr)) falhar(GetLastError(), h);
    feito += escrito;
  }
  if (!FlushFileBuffers(h)) falhar(GetLastError(), h);
  CloseHandle(h);
}

int apagar(const QString &caminho) {
  const auto nome = larga(caminho);
  if (DeleteFileW(nome.data())) return 0;
  const DWORD erro = GetLastError();
  return erro == ERROR_FILE_NOT_FOUND ? 0 : int(erro);
}

bool descarregarNoDisco(QFile &arquivo) {
  if (!arquivo.flush()) return false;
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(arquivo.handle()));
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

} // namespace arquivo_atomico
