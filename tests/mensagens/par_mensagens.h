#pragma once

#include "data/base/json.h"
#include "support/pastas_de_teste.h"

#include <QProcess>
#include <QTemporaryDir>

// One answer per operation of tests/mensagens/par_mensagens.py, run by the
// system's Python (Debian's python3-cryptography); an empty list when it
// could not run.
inline Json peloPar(const Json &operacoes) {
  QTemporaryDir pasta;
  const QString entrada = pasta.filePath(QStringLiteral("ops.json"));
  QFile f(entrada);
  if (!f.open(QIODevice::WriteOnly)) return Json::array();
  f.write(QByteArray::fromStdString(json::texto(operacoes)));
  f.close();
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {aoLadoDoTeste(VEXORA_PAR_MENSAGENS), entrada});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return Json::array();
  }
  const std::optional<Json> r = json::ler(p.readAllStandardOutput().toStdString());
  return r && r->is_array() ? *r : Json::array();
}
