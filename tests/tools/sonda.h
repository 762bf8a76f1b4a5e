#pragma once

// Runs one of the vendors' official clients (npm) as a real node process
// against the stand-in and reads what it understood, one JSON line per
// request.
#include "support/pastas_de_teste.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

// One node process for all requests: its start-up is most of the cost.
inline QList<modelos::Json> rodarSonda(const QString &script, const QString &base, const QStringList &modos) {
  using modelos::Json;
  QProcess node;
  node.setWorkingDirectory(aoLadoDoTeste(VEXORA_MODELOS_NPM));
  QEventLoop laco;
  QObject::connect(&node, &QProcess::finished, &laco, &QEventLoop::quit);
  QObject::connect(&node, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
  QTimer::singleShot(30000, &laco, &QEventLoop::quit);
  node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
             QStringList{script, base} + modos);
  laco.exec(); // the stand-in answers on this same loop
  if (node.state() != QProcess::NotRunning) {
    node.kill();
    node.waitForFinished(2000);
    ADD_FAILURE() << "node did not finish";
    return {};
  }
  QList<Json> r;
  const QByteArray saida = node.readAllStandardOutput();
  for (const QByteArray &linha : saida.split('\n')) {
    if (linha.trimmed().isEmpty()) continue;
    Json j = Json::parse(linha.toStdString(), nullptr, false);
    r.append(j.is_object() ? j : Json());
  }
  if (r.size() != modos.size())
    ADD_FAILURE() << "node printed: " << saida.toStdString() << "\n"
                  << node.readAllStandardError().toStdString();
  return r;
}

