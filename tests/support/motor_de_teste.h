#pragma once

// The real llama-server and its small test models, from the cache scripts/
// setup builds (the test's folder holds a file naming it), and the stand-in
// engine of tools/motor. A test that finds no server fails with a line
// naming scripts/setup: it never builds one.

#include "tests/support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace motorDeTeste {

// `arquivo`: the path (relative to the test) of the text file holding the
// cache folder, written at configure time.
inline QString cache(const char *arquivo) {
  QFile f(aoLadoDoTeste(arquivo));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

inline QString servidor(const char *arquivo) {
  const QString c = cache(arquivo);
  const QString s = c.isEmpty() ? QString() : QDir(c).filePath(QStringLiteral("llama-server"));
  if (s.isEmpty() || !QFileInfo(s).isExecutable()) {
    ADD_FAILURE() << "llama-server não está no cache (" << c.toStdString() << "): rode scripts/setup";
    return {};
  }
  return s;
}

// "teste-minimo", "teste-medio" or "teste-bytes".
inline QString modelo(const char *arquivo, const char *nome) {
  const QString m = QDir(cache(arquivo)).filePath(QString::fromLatin1(nome) + QStringLiteral(".gguf"));
  if (!QFileInfo(m).isFile()) ADD_FAILURE() << m.toStdString() << " não existe: rode scripts/setup";
  return m;
}

} // namespace motorDeTeste
