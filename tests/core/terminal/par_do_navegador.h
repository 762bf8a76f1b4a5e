#pragma once

// The browser extension's socket in the bridge's tests: npm's `ws` client
// (tools/navegador/par_ws.mjs) as a child process, one JSON line per event.

#include "data/base/json.h"
#include "support/pastas_de_teste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <functional>
#include <memory>

// Runs the event loop until `pronto` or `ms` pass; whether it got there.
inline bool esperarAte(const std::function<bool()> &pronto, int ms = 10000) {
  QDeadlineTimer prazo(ms);
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class ParDoNavegador {
public:
  ParDoNavegador(quint16 porta, const QString &origem, QStringList extra = {}) {
    _p.setProgram(QStringLiteral("node"));
    _p.setArguments(QStringList{aoLadoDoTeste(VEXORA_PAR_WS),
                                QStringLiteral("ws://127.0.0.1:") + QString::number(porta) + QStringLiteral("/ws"),
                                origem} +
                    extra);
    QObject::connect(&_p, &QProcess::readyReadStandardOutput, [this] {
      while (_p.canReadLine()) {
        const auto j = json::ler(QString::fromUtf8(_p.readLine()));
        if (j) _eventos.push_back(*j);
      }
    });
    _p.start();
  }
  ~ParDoNavegador() {
    _p.kill();
    _p.waitForFinished(5000);
  }

  // The first event not yet taken that `aceita`; none after `ms`.
  std::optional<Json> esperar(const std::function<bool(const Json &)> &aceita, int ms = 10000) {
    QDeadlineTimer prazo(ms);
    while (true) {
      for (size_t i = 0; i < _eventos.size(); ++i)
        if (aceita(_eventos[i])) {
          Json e = _eventos[i];
          _eventos.erase(_eventos.begin() + qsizetype(i));
          return e;
        }
      if (prazo.hasExpired()) return std::nullopt;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
  }
  std::optional<Json> evento(const char *nome, int ms = 10000) {
    return esperar([nome](const Json &e) { return e.value("evento", "") == nome; }, ms);
  }
  // The next message of that type, decoded.
  std::optional<Json> mensagem(const char *tipo, int ms = 10000) {
    const auto e = esperar(
        [tipo](const Json &e) {
          if (e.value("evento", "") != "mensagem") return false;
          const auto m = json::ler(QString::fromStdString(e.value("texto", "")));
          return m && m->value("type", "") == tipo;
        },
        ms);
    if (!e) return std::nullopt;
    return json::ler(QString::fromStdString(e->value("texto", "")));
  }
  bool abriu() { return evento("aberto").has_value(); }
  void enviar(const Json &m) { enviarTexto(json::qtexto(m)); }
  void enviarTexto(const QString &t) { ordem(Json{{"enviar", t.toStdString()}}); }
  void ordem(const Json &o) {
    _p.write(QByteArray::fromStdString(json::texto(o)) + '\n');
  }

private:
  QProcess _p;
  std::vector<Json> _eventos;
};

// One HTTP request on a socket of its own: the status line's code and the
// whole answer.
inline std::pair<int, QByteArray> pedirHttp(quint16 porta, const QByteArray &pedido) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, porta);
  if (!s.waitForConnected(5000)) return {0, {}};
  s.write(pedido);
  QByteArray tudo;
  QDeadlineTimer prazo(10000);
  while (s.state() == QAbstractSocket::ConnectedState && !prazo.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    s.waitForReadyRead(20);
    tudo += s.readAll();
  }
  tudo += s.readAll();
  const QList<QByteArray> partes = tudo.left(tudo.indexOf("\r\n")).split(' ');
  return {partes.size() > 1 ? partes[1].toInt() : 0, tudo};
}
