#include "support/pastas_de_teste.h"

#include <QDir>

void ComPastas::SetUp() {
  ASSERT_TRUE(raiz.isValid());
  _anteriores = Pastas::atuais();
  QDir r(raiz.path());
  for (const char *n : {"suporte", "tmp", "home"}) r.mkpath(QString::fromLatin1(n));
  pastas.suporte = r.filePath(QStringLiteral("suporte"));
  pastas.temporaria = r.filePath(QStringLiteral("tmp"));
  pastas.home = r.filePath(QStringLiteral("home"));
  Pastas::definir(pastas);
}

void ComPastas::TearDown() { Pastas::definir(_anteriores); }

static QString junto(const QString &base, const QString &rel) {
  return rel.isEmpty() ? base : QDir(base).filePath(rel);
}
QString ComPastas::suporte(const QString &rel) const { return junto(pastas.suporte, rel); }
QString ComPastas::temporaria(const QString &rel) const { return junto(pastas.temporaria, rel); }
QString ComPastas::home(const QString &rel) const { return junto(pastas.home, rel); }
