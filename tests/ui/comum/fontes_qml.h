#pragma once
// The screen modules' QML sources, for the checks that read every screen.
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

// Every .qml of the screen modules, by its path under ui/.
inline QMap<QString, QString> fontesQml() {
  QMap<QString, QString> r;
  const QDir raiz(aoLadoDoTeste(VEXORA_FONTES));
  QDirIterator it(raiz.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString caminho = it.next();
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly)) r.insert(raiz.relativeFilePath(caminho), QString::fromUtf8(f.readAll()));
  }
  return r;
}
