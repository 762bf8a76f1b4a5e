#pragma once

// The executor channel's independent peer: python3-cryptography computing
// envelopes and proofs as the service and the paired panel do
// (tests/support/canal_python.py).

#include "data/base/json.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#ifndef VEXORA_SUPORTE_DOS_TESTES
#define VEXORA_SUPORTE_DOS_TESTES "."
#endif

// One answer per operation; an empty array when python could not run.
inline Json pelaPython(const Json &operacoes) {
  QTemporaryDir pasta;
  const QString entrada = pasta.filePath(QStringLiteral("ops.json"));
  QFile f(entrada);
  if (!f.open(QIODevice::WriteOnly)) return Json::array();
  f.write(QByteArray::fromStdString(json::texto(operacoes)));
  f.close();
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QDir(aoLadoDoTeste(VEXORA_SUPORTE_DOS_TESTES)).filePath(QStringLiteral("canal_python.py")), entrada});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return Json::array();
  }
  const std::optional<Json> r = json::ler(p.readAllStandardOutput().toStdString());
  return r && r->is_array() ? *r : Json::array();
}
