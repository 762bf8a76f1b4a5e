#pragma once

#include "core/codigo/protocolo_lsp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Whether a process of this id is still in the process table (a zombie
// counts: nobody reaped it).
inline bool processoVivo(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// Waits for the event loop to reap it.
inline bool processoSumiu(qint64 pid) {
  return QTest::qWaitFor([pid] { return !processoVivo(pid); }, 10000);
}

inline void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  if (!f.open(QIODevice::WriteOnly)) throw ErroLsp(QStringLiteral("não escrevi ") + caminho);
  f.write(bytes);
}

inline QString lerTexto(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}
