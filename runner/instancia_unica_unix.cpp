#include "runner/instancia_unica.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A real folder (not a link) of this user that no one else may open.
bool soDoUsuario(const QString &pasta) {
  struct stat st {};
  if (pasta.isEmpty() || ::lstat(QFile::encodeName(pasta).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString InstanciaUnica::pastaDoSocket(const QString &pastaDeExecucao) {
  if (soDoUsuario(pastaDeExecucao)) return pastaDeExecucao;
  const QString propria = QDir(QDir::tempPath()).filePath(QStringLiteral("vexora-") + QString::number(::geteuid()));
  const QByteArray caminho = QFile::encodeName(propria);
  // Made with its mode at once; one that was there first counts only when it
  // is already ours and closed to others.
  if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST) return {};
  return soDoUsuario(propria) ? propria : QString();
}

bool InstanciaUnica::mesmoUsuario(qintptr descritor) {
  if (descritor < 0) return false;
#ifdef SO_PEERCRED
  struct ucred cred {};
  socklen_t tamanho = sizeof(cred);
  if (::getsockopt(int(descritor), SOL_SOCKET, SO_PEERCRED, &cred, &tamanho) != 0 || tamanho != sizeof(cred))
    return false;
  return cred.uid == ::geteuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (::getpeereid(int(descritor), &uid, &gid) != 0) return false;
  return uid == ::geteuid();
#endif
}
