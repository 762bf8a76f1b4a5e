/*
 * Keeps tests off the machine's own state by building throwaway folders and swapping them in for
 * the process-wide ones around each test. Paths are resolved from the program's folder, so the
 * working directory doesn't matter.
 */
#include "support/pastas_de_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString aoLadoDoTeste(const char *relativo) {
  return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relativo)));
}

void shellDosTestesSemArranque() {
  // Static so the script outlives this call: SHELL names it until the program exits, when the
  // folder is removed.
  static const QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("bash"));
  QFile f(caminho);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write("#!/bin/sh\nexec /bin/bash --noprofile --norc \"$@\"\n");
  f.close();
  // Without the execute bit nothing could start the script through SHELL.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("SHELL", QFile::encodeName(caminho));
}

Pastas pastasSob(const QString &raiz) {
  QDir r(raiz);
  for (const char *n : {"suporte", "tmp", "home"}) r.mkpath(QString::fromLatin1(n));
  Pastas p;
  p.suporte = r.filePath(QStringLiteral("suporte"));
  p.temporaria = r.filePath(QStringLiteral("tmp"));
  p.home = r.filePath(QStringLiteral("home"));
  return p;
}

void ComPastas::SetUp() {
  ASSERT_TRUE(raiz.isValid());
  // Read before definir below replaces them, since TearDown puts these back.
  _anteriores = Pastas::atuais();
  pastas = pastasSob(raiz.path());
  Pastas::definir(pastas);
}

void ComPastas::TearDown() { Pastas::definir(_anteriores); }

static QString junto(const QString &base, const QString &rel) {
  return rel.isEmpty() ? base : QDir(base).filePath(rel);
}
QString ComPastas::suporte(const QString &rel) const { return junto(pastas.suporte, rel); }
QString ComPastas::temporaria(const QString &rel) const { return junto(pastas.temporaria, rel); }
QString ComPastas::home(const QString &rel) const { return junto(pastas.home, rel); }
