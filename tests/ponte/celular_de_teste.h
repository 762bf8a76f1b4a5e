#pragma once

// The stand-in phone (tools/ponte/celular.py), one command and one answer per
// line; the window's event loop keeps running while it waits, so the
// computer's side answers it. Given a network namespace, it runs there.

#include "data/base/json.h"
#include "support/pastas_de_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The text of an event stream's content pieces.
inline QString conteudoDoFluxo(const QString &fluxo) {
  static const QRegularExpression conteudo(QStringLiteral(R"x("content":"([^"]*)")x"));
  QString texto;
  for (auto m = conteudo.globalMatch(fluxo); m.hasNext();) texto += m.next().captured(1);
  return texto;
}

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

  // The "sse" pieces of one chat joined back into the engine's event stream,
  // up to its "fim"; anything else in their place is a failure.
  QString fluxo() {
    QString f;
    for (;;) {
      const Json q = (*this)({{"cmd", "ler"}, {"ms", 20000}}).value("quadro", Json());
      if (q.is_object() && q.value("op", "") == "fim") return f;
      if (!q.is_object() || q.value("op", "") != "sse" || !q.value("x", Json()).is_string()) {
        ADD_FAILURE() << "no lugar de um pedaço: " << json::texto(q) << " depois de " << f.toStdString();
        return f;
      }
      f += QString::fromStdString(q["x"].get<std::string>());
    }
  }

private:
  QProcess _p;
};
