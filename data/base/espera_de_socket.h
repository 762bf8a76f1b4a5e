/*
 * An awaitable over one socket: await_ready skips the suspension when there is nothing to wait
 * for, await_suspend ties the socket's signals and a timer to one context object, and await_resume
 * reports the outcome. The first of them to fire decides that outcome and queues the resumption.
 */
#pragma once

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>

// Waits for a socket's signal or a time-out, whichever comes first, and
// resumes the coroutine from the event loop rather than inside the emission,
// so a late second emission never reaches a finished wait.
class EsperaDeSocket {
public:
  enum Tipo { leitura, escrita, conexao };
  EsperaDeSocket(QAbstractSocket *s, Tipo tipo, int ms) : _s(s), _tipo(tipo), _ms(ms) {}

  bool await_ready() const {
    if (!_s) return true;
    // A socket that is not connected gets no more data, so waiting would only use up the time-out.
    if (_tipo == leitura) return _s->bytesAvailable() > 0 || _s->state() != QAbstractSocket::ConnectedState;
    if (_tipo == escrita) return _s->bytesToWrite() == 0 || _s->state() != QAbstractSocket::ConnectedState;
    // An unconnected socket counts as ready too, so connecting must have begun before this wait.
    return _s->state() == QAbstractSocket::ConnectedState || _s->state() == QAbstractSocket::UnconnectedState;
  }

  void await_suspend(std::coroutine_handle<> h) {
    auto *ctx = new QObject;
    // Shared by the copies of retomar in the connections below: an error followed by disconnected
    // resumes the coroutine once, not twice.
    auto feito = std::make_shared<bool>(false);
    auto retomar = [this, h, ctx, feito](bool chegou) {
      if (*feito) return;
      *feito = true;
      _chegou = chegou;
      ctx->deleteLater();
      QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    };
    QAbstractSocket *s = _s.data();
    if (_tipo == leitura) QObject::connect(s, &QIODevice::readyRead, ctx, [retomar] { retomar(true); });
    if (_tipo == escrita) QObject::connect(s, &QIODevice::bytesWritten, ctx, [retomar] { retomar(true); });
    if (_tipo == conexao) QObject::connect(s, &QAbstractSocket::connected, ctx, [retomar] { retomar(true); });
    QObject::connect(s, &QAbstractSocket::disconnected, ctx, [retomar] { retomar(false); });
    QObject::connect(s, &QAbstractSocket::errorOccurred, ctx, [retomar] { retomar(false); });
    QObject::connect(s, &QObject::destroyed, ctx, [retomar] { retomar(false); });
    QTimer::singleShot(_ms, ctx, [retomar] { retomar(false); });
  }

  // With a socket already connected there was no suspension, so _chegou is still false and the
  // state answers instead.
  bool await_resume() const { return _chegou || (_tipo == conexao && _s && _s->state() == QAbstractSocket::ConnectedState); }

private:
  QPointer<QAbstractSocket> _s;
  Tipo _tipo;
  int _ms;
  bool _chegou = false;
};
