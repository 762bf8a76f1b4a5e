/*
 * Carries out the swap, the temporary write and the delete with POSIX calls, and turns each errno
 * into a Windows code before it leaves. The steps carry the Windows phase names too, so the shared
 * retry rules and reports need no platform cases. Content is synced before the rename and the
 * folder after it, so the new name does not reach the disk ahead of its data.
 */
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/arquivo_atomico_plataforma.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arquivo_atomico {

namespace {

QByteArray nativo(const QString &caminho) { return QFile::encodeName(caminho); }

// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool existe(const QString &caminho) {
  struct stat st;
  return ::lstat(nativo(caminho).constData(), &st) == 0;
}

// errno as the Windows code the same refusal gives there, so that the
// permanent set and the reports mean the same on every platform.
int codigoDoErrno(int erro, const QString &temporario) {
  switch (erro) {
  // ENOENT from a rename does not say which path is missing. If the temporary file is gone but its
  // folder remains the answer is 2; if the folder is gone too, or the temporary file is still
  // there, it is 3.
  case ENOENT:
    if (!temporario.isEmpty() && !existe(temporario))
      return existe(QFileInfo(temporario).absolutePath()) ? 2 : 3;
    return 3;
  case EACCES:
  case EPERM:
  case EISDIR:
  case ENOTEMPTY:
  case EEXIST:
    return 5;
  case EXDEV: return 17;
  case EROFS: return 19;
  case ETXTBSY: return 32;
  case EINVAL: return 87;
  case ENOSPC:
  case EDQUOT: return 112;
  case EBUSY: return 170;
  case ENAMETOOLONG: return 206;
  case ENOTDIR: return 267;
  // 1920 is not in the permanent set, so an unmapped errno is retried until the deadline.
  default: return 1920;
  }
}

// The rename lives in the folder's entry, which needs its own flush.
void sincronizarPasta(const QString &destino) {
  const int fd = ::open(nativo(QFileInfo(destino).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the rename has already happened, so a failure to sync the folder is not treated
  // as a failed swap.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

} // namespace

std::optional<FalhaTroca> tentarTrocar(const QString &temporario, const QString &destino) {
  const QByteArray de = nativo(temporario), para = nativo(destino);
  std::optional<FalhaTroca> primeira;
  // Opening the temporary file gives an unreadable or missing one its own phase in the trail. The
  // descriptor is not used for the rename itself.
  const int fd = ::open(de.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    primeira.emplace(QStringLiteral("CreateFile(temporario)"), codigoDoErrno(errno, temporario));
  } else {
    if (::rename(de.constData(), para.constData()) != 0)
      primeira.emplace(QStringLiteral("FileRenameInfoEx"), codigoDoErrno(errno, temporario));
    ::close(fd);
  }
  if (!primeira) {
    sincronizarPasta(destino);
    return std::nullopt;
  }
  // Runs after an open failure as well, because rename needs rights on the folders and not read
  // access to the file.
  if (::rename(de.constData(), para.constData()) == 0) {
    sincronizarPasta(destino);
    return std::nullopt;
  }
  // Two refusals with EACCES give the trail "FileRenameInfoEx=5 -> MoveFileEx=5", with the second
  // step as the reported phase.
  return FalhaTroca(QStringLiteral("MoveFileEx"), codigoDoErrno(errno, temporario))
      .depoisDe(*primeira);
}

void gravarTemporario(const QString &caminho, const QByteArray &bytes, const QString &destino) {
  // Takes errno as a saved value because the close calls before it may change errno. With no
  // temporary path given, ENOENT maps to 3.
  auto falhar = [&](int erro) {
    const int codigo = codigoDoErrno(erro, {});
    throw ErroDeArquivo(QStringLiteral("não consegui gravar o arquivo temporário ") + caminho +
                            QStringLiteral(" (") + ArquivoAtomico::descreverErro(codigo) +
                            QStringLiteral(")"),
                        caminho, codigo, QString::fromLocal8Bit(std::strerror(erro)));
  };
  // The copy of an existing file starts private and takes the file's owner
  // and mode before it takes its place; a new file gets the usual mode.
  struct stat st;
  const bool manter = !destino.isEmpty() && ::stat(nativo(destino).constData(), &st) == 0 && S_ISREG(st.st_mode);
  const int fd = ::open(nativo(caminho).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, manter ? 0600 : 0666);
  if (fd < 0) falhar(errno);
  if (manter) {
    // Owner first, mode second: changing the owner can clear the set-user and set-group bits,
    // which fchmod then restores. A refused fchown is tolerated, a refused fchmod is not.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)::fchown(fd, st.st_uid, st.st_gid);
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
      const int erro = errno;
      ::close(fd);
      falhar(erro);
    }
  }
  qsizetype feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same range is tried
      // again.
      if (errno == EINTR) continue;
      const int erro = errno;
      ::close(fd);
      falhar(erro);
    }
    // write may accept less than asked; the loop goes on from there.
    feito += n;
  }
  if (::fsync(fd) != 0) {
    const int erro = errno;
    ::close(fd);
    falhar(erro);
  }
  // Some file systems report a delayed write error only on close, so its result counts too.
  if (::close(fd) != 0) falhar(errno);
}

int apagar(const QString &caminho) {
  if (::unlink(nativo(caminho).constData()) == 0 || errno == ENOENT) return 0;
  return codigoDoErrno(errno, {});
}

bool descarregarNoDisco(QFile &arquivo) {
  // flush hands Qt's buffer to the system first; fsync alone would miss bytes still held in the
  // QFile.
  return arquivo.flush() && ::fsync(arquivo.handle()) == 0;
}

} // namespace arquivo_atomico
