#pragma once

#include <QCoreApplication>
#include <QFile>

// One line of /proc/<pid>/status, in MB: "VmRSS:" is the resident set,
// "RssAnon:" its part that is the process's own memory, without the pages of
// mapped files (the program's and the libraries' code among them).
inline double statusMb(const char *campo, qint64 pid = QCoreApplication::applicationPid()) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith(campo)) return l.mid(qstrlen(campo)).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

inline double rssMb(qint64 pid = QCoreApplication::applicationPid()) { return statusMb("VmRSS:", pid); }
inline double anonimaMb(qint64 pid = QCoreApplication::applicationPid()) { return statusMb("RssAnon:", pid); }
