#include "ia_local/processo_do_motor.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/types.h>

namespace processoDoMotor {

QString nomeDoPrograma() { return QStringLiteral("llama-server"); }

std::optional<Identidade> identidade(qint64 pid) {
  if (pid <= 0) return std::nullopt;
  const QString raiz = QStringLiteral("/proc/") + QString::number(pid);
  QFile stat(raiz + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray linha = stat.read(4096);
  // The name in parentheses may hold spaces and ")": the fields follow the
  // last one. The start time is field 22, the 20th after the name.
  const qsizetype fim = linha.lastIndexOf(')');
  if (fim < 0) return std::nullopt;
  const QList<QByteArray> campos = linha.mid(fim + 2).split(' ');
  if (campos.size() < 20) return std::nullopt;
  Identidade r;
  r.inicio = QString::fromLatin1(campos.at(19));
  r.executavel = QFileInfo(raiz + QStringLiteral("/exe")).symLinkTarget();
  if (r.executavel.isEmpty()) return std::nullopt;
  return r;
}

QCoro::Task<bool> ehLlamaServer(qint64 pid) {
  const auto id = identidade(pid);
  co_return id && QFileInfo(id->executavel).fileName().toLower().contains(u"llama-server");
}

bool matar(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0; }

} // namespace processoDoMotor
