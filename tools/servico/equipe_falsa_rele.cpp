/*
 * Joins each client it accepts to a socket of its own towards `_destino`. The client's bytes go
 * straight on, while the service's gather in `retido` and leave through _bombear, the one place
 * that applies the mode. New data, timer ticks, a change of mode and the service's close therefore
 * all end in that call.
 */
#include "tools/servico/equipe_falsa_rele.h"

#include <QHostAddress>

ReleDaEquipe::ReleDaEquipe(quint16 destino, QObject *parent) : QObject(parent), _destino(destino) {
  connect(&_gotas, &QTimer::timeout, this, [this] {
    for (const auto &p : std::as_const(_pares)) _bombear(*p);
  });
  connect(&_servidor, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *c = _servidor.nextPendingConnection()) {
      auto *s = new QTcpSocket(this);
      c->setParent(this);
      auto par = std::make_shared<Par>();
      par->cliente = c;
      par->servico = s;
      // What the client sends before the far side is up waits in its buffer.
      connect(s, &QTcpSocket::connected, s, [c, s] {
        if (c->bytesAvailable()) s->write(c->readAll());
      });
      connect(c, &QTcpSocket::readyRead, s, [c, s] {
        if (s->state() == QAbstractSocket::ConnectedState) s->write(c->readAll());
      });
      connect(s, &QTcpSocket::readyRead, c, [this, par, s] {
        par->retido += s->readAll();
        _bombear(*par);
      });
      connect(c, &QTcpSocket::disconnected, s, [s] { s->disconnectFromHost(); });
      connect(s, &QTcpSocket::disconnected, c, [this, par] {
        // Noted and not acted on at once, so bytes still held reach the client before its side
        // closes.
        par->servicoFechou = true;
        _bombear(*par);
      });
      s->connectToHost(QHostAddress::LocalHost, _destino);
      _pares << par;
      ++_aceitas;
      Q_EMIT conectou();
    }
  });
}

quint16 ReleDaEquipe::ouvir() {
  if (!_servidor.listen(QHostAddress::LocalHost, 0)) return 0;
  return _servidor.serverPort();
}

void ReleDaEquipe::_bombear(Par &p) {
  if (!p.cliente) return;
  qsizetype n = p.retido.size();
  if (_modo == Modo::gotejar) {
    n = std::min<qsizetype>(n, _bytesPorVez);
  } else if (_modo == Modo::pararDepoisDoCabecalho) {
    if (p.cabecaPassou) {
      n = 0;
    } else {
      const QByteArray visto = QByteArray(p.fimDoPassado + p.retido);
      const qsizetype fim = visto.indexOf("\r\n\r\n");
      if (fim >= 0) {
        // The end may straddle two reads: with "\r\n\r" already passed and "\nX" held, `fim` is 0
        // and n = 0 + 4 - 3 = 1, just the "\n".
        n = fim + 4 - p.fimDoPassado.size();
        p.cabecaPassou = true;
      }
    }
  }
  if (n > 0) {
    const QByteArray vai = p.retido.left(n);
    p.retido.remove(0, n);
    p.cliente->write(vai);
    // Three bytes are enough, one less than the mark searched for.
    p.fimDoPassado = QByteArray(p.fimDoPassado + vai).right(3);
  }
  // The service closed: the client's side closes once all it sent went on.
  if (p.servicoFechou && p.retido.isEmpty()) p.cliente->disconnectFromHost();
}

void ReleDaEquipe::definirModo(Modo modo, int bytes, int intervaloMs) {
  _modo = modo;
  _bytesPorVez = std::max(1, bytes);
  // Lets each connection pass one more head under the new mode.
  for (const auto &p : std::as_const(_pares)) p->cabecaPassou = false;
  if (modo == Modo::gotejar) _gotas.start(std::max(1, intervaloMs));
  else _gotas.stop();
  for (const auto &p : std::as_const(_pares)) _bombear(*p);
}

qsizetype ReleDaEquipe::retidos() const {
  qsizetype n = 0;
  for (const auto &p : _pares) n += p->retido.size();
  return n;
}

void ReleDaEquipe::cortarTudo() {
  // The list is emptied first, since abort() can emit `disconnected` and run handlers while this
  // loop is going.
  const QList<std::shared_ptr<Par>> pares = std::exchange(_pares, {});
  for (const auto &p : pares) {
    if (p->cliente) p->cliente->abort();
    if (p->servico) p->servico->abort();
    if (p->cliente) p->cliente->deleteLater();
    if (p->servico) p->servico->deleteLater();
  }
}
