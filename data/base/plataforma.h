#pragma once

#include <QString>
#include <QSysInfo>

// The platform this program runs on, as uploads and diagnostic files name
// it: "windows", "linux", "macos" or the kernel's own name.
inline QString plataformaDoPrograma() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux");
#else
  return QSysInfo::kernelType();
#endif
}
