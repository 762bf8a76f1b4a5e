#pragma once

// The stand-in phone (tools/ponte/celular.py), one command and one answer per
// line; the window's event loop keeps running while it waits, so the
// computer's side answers it. Given a network namespace, it runs there.

#include "data/base/json.h"
#include "support/pastas_de_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

class Celular {
public:
  explicit Celular(const QString &namespaceDeRede = {}) {
    if (namespaceDeRede.isEmpty()) _p.start(QStringLiteral("/usr/bin/python3"), {aoLadoDoTeste(VEXORA_CELULAR)});
    else
      _p.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), namespaceDeRede,
                                      QStringLiteral("/usr/bin/python3"), aoLadoDoTeste(VEXORA_CELULAR)});
    _p.waitForStarted(10000);
  }
  ~Celular() {
    _p.closeWriteChannel();
    if (!_p.waitForFinished(5000)) _p.kill();
  }
  Json operator()(const Json &comando) {
    _p.write(QByteArray::fromStdString(json::texto(comando)) + '\n');
    QElapsedTimer t;
    t.start();
    while (!_p.canReadLine()) {
      if (t.elapsed() > 30000 || _p.state() == QProcess::NotRunning) {
        ADD_FAILURE() << "o celular não respondeu: " << _p.readAllStandardError().toStdString();
        return Json::object();
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      _p.waitForReadyRead(5);
    }
    return json::ler(QString::fromUtf8(_p.readLine())).value_or(Json::object());
  }

private:
  QProcess _p;
};
