/*
 * Bridges the Qt-facing functions and the plain Win32 layer: paths become wide buffers on the way
 * in, and error codes become FalhaTroca or ErroDeArquivo on the way out. A swap tries two methods
 * in turn and fails only if both do. No retry happens here; the caller decides that from the
 * returned code.
 */
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/arquivo_atomico_nucleo_win.h"
#include "data/arquivos/arquivo_atomico_plataforma.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <io.h>
#include <vector>
#include <windows.h>

namespace arquivo_atomico {

namespace {

// The UTF-16 path handed to kernel32, with its terminating zero.
std::vector<wchar_t> larga(const QString &caminho) {
  const QString nativo = QDir::toNativeSeparators(caminho);
  // One extra element holds the terminator, so a path of 4 characters gets 5. The plain copy works
  // because wchar_t is 16 bits wide on Windows, like QString's units.
  std::vector<wchar_t> buffer(size_t(nativo.size()) + 1, L'\0');
  std::memcpy(buffer.data(), nativo.utf16(), size_t(nativo.size()) * sizeof(wchar_t));
  return buffer;
}

FalhaTroca falhaDe(const nucleo::Falha &f) { return FalhaTroca(QString::fromLatin1(f.fase), int(f.codigo)); }

} // namespace

std::optional<FalhaTroca> tentarTrocar(const QString &temporario, const QString &destino) {
  const auto de = larga(temporario), para = larga(destino);
  // The rename by handle goes first because it can replace a target that others hold open; the
  // move by name is the fallback.
  const auto primeira = nucleo::renomearPorIdentificador(de.data(), para.data());
  if (!primeira) return std::nullopt;
  const auto segunda = nucleo::moverPorNome(de.data(), para.data());
  if (!segunda) return std::nullopt;
  // The second failure supplies phase and code, and the first survives in the trail, as in
  // "FileRenameInfoEx=5 -> MoveFileEx=32".
  return falhaDe(*segunda).depoisDe(falhaDe(*primeira));
}

// The replacement by handle keeps the folder's inherited security; there is
// no mode to carry over here.
void gravarTemporario(const QString &caminho, const QByteArray &bytes, const QString &) {
  // Kept in a variable so the buffer outlives the call that reads its pointer.
  const auto nome = larga(caminho);
  const unsigned long erro = nucleo::gravarEDescarregar(nome.data(), bytes.constData(), size_t(bytes.size()));
  if (erro)
    throw ErroDeArquivo(QStringLiteral("não consegui gravar o arquivo temporário ") + caminho +
                            QStringLiteral(" (") + ArquivoAtomico::descreverErro(int(erro)) + QStringLiteral(")"),
                        caminho, int(erro), QStringLiteral("erro do Windows"));
}

int apagar(const QString &caminho) {
  const auto nome = larga(caminho);
  return int(nucleo::apagar(nome.data()));
}

bool descarregarNoDisco(QFile &arquivo) {
  if (!arquivo.flush()) return false;
  // FlushFileBuffers needs the system handle behind the C runtime descriptor, and Qt's own buffer
  // must be emptied before it.
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(arquivo.handle()));
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

} // namespace arquivo_atomico
