#include "tools/servico/equipe_falsa_rele.h"

#include <QHostAddress>

ReleDaEquipe::ReleDaEquipe(quint16 destino, QObject *parent) : QObject(parent), _destino(destino) {
  connect(&_servidor, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *c = _servidor.nextPendingConnection()) {
      auto *s = new QTcpSocket(this);
      c->setParent(this);
      // What the client sends before the far side is up waits in its buffer.
      connect(s, &QTcpSocket::connected, s, [c, s] {
        if (c->bytesAvailable()) s->write(c->readAll());
      });
      connect(c, &QTcpSocket::readyRead, s, [c, s] {
        if (s->state() == QAbstractSocket::ConnectedState) s->write(c->readAll());
      });
      connect(s, &QTcpSocket::readyRead, c, [c, s] { c->write(s->readAll()); });
      connect(c, &QTcpSocket::disconnected, s, [s] { s->disconnectFromHost(); });
      connect(s, &QTcpSocket::disconnected, c, [c] { c->disconnectFromHost(); });
      s->connectToHost(QHostAddress::LocalHost, _destino);
      _pares << Par{c, s};
      ++_aceitas;
      Q_EMIT conectou();
    }
  });
}

quint16 ReleDaEquipe::ouvir() {
  if (!_servidor.listen(QHostAddress::LocalHost, 0)) return 0;
  return _servidor.serverPort();
}

void ReleDaEquipe::cortarTudo() {
  const QList<Par> pares = std::exchange(_pares, {});
  for (const Par &p : pares) {
    if (p.cliente) p.cliente->abort();
    if (p.servico) p.servico->abort();
    if (p.cliente) p.cliente->deleteLater();
    if (p.servico) p.servico->deleteLater();
  }
}
