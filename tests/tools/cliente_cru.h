#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTcpSocket>
#include <QTimer>

// A raw HTTP/1.1 client for the stand-in's tests: sends one request with
// "Connection: close", reads until the server closes, and splits a chunked
// body into its HTTP chunks, so a test sees the exact writes the server made
// whatever TCP did with them.
struct RespostaCrua {
  QByteArray cabeca; // status line and headers, without the blank line
  QByteArray bruto;  // everything after the blank line
  QList<QByteArray> chunks;
  QList<QPair<qint64, qsizetype>> leituras; // (ms since the request, bytes so far)
  qint64 msAteCabeca = -1;
  bool fechou = false;

  int status() const { return cabeca.split(' ').value(1).toInt(); }
  QByteArray cabecalho(const QByteArray &nome) const {
    for (const QByteArray &l : cabeca.split('\n')) {
      const qsizetype dp = l.indexOf(':');
      if (dp > 0 && l.left(dp).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
        return l.mid(dp + 1).trimmed();
    }
    return {};
  }
  // When the first byte of `marca` arrived, in ms since the request.
  qint64 chegadaDe(const QByteArray &marca) const {
    const qsizetype em = QByteArray(cabeca + "\r\n\r\n" + bruto).indexOf(marca);
    if (em < 0) return -1;
    for (const auto &[ms, total] : leituras)
      if (total > em) return ms;
    return -1;
  }
  QByteArray corpo() const {
    if (!cabecalho("Transfer-Encoding").contains("chunked")) return bruto;
    return chunks.join();
  }
};

inline QList<QByteArray> dechunk(const QByteArray &bruto) {
  QList<QByteArray> r;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype fim = bruto.indexOf("\r\n", pos);
    if (fim < 0) break;
    bool ok = false;
    const qsizetype tam = bruto.mid(pos, fim - pos).toLongLong(&ok, 16);
    if (!ok || tam == 0) break;
    r.append(bruto.mid(fim + 2, tam));
    pos = fim + 2 + tam + 2;
  }
  return r;
}

inline RespostaCrua pedirCru(quint16 porta, const QByteArray &metodo, const QByteArray &caminho,
                             const QByteArray &corpo = {}, const QByteArray &extras = {},
                             int limiteMs = 5000, int desistirEmMs = -1) {
  RespostaCrua r;
  QTcpSocket s;
  QEventLoop laco;
  QElapsedTimer relogio;
  QByteArray tudo;
  QObject::connect(&s, &QTcpSocket::readyRead, &laco, [&] {
    tudo += s.readAll();
    r.leituras.append({relogio.elapsed(), tudo.size()});
    if (r.msAteCabeca < 0 && tudo.contains("\r\n\r\n")) r.msAteCabeca = relogio.elapsed();
  });
  QObject::connect(&s, &QTcpSocket::disconnected, &laco, [&] {
    r.fechou = true;
    laco.quit();
  });
  QTimer::singleShot(limiteMs, &laco, &QEventLoop::quit);
  if (desistirEmMs >= 0) QTimer::singleShot(desistirEmMs, &laco, [&] { s.abort(); laco.quit(); });
  s.connectToHost(QStringLiteral("127.0.0.1"), porta);
  if (!s.waitForConnected(2000)) return r;
  relogio.start();
  s.write(metodo + ' ' + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extras +
          "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
  laco.exec();
  const qsizetype fimCabeca = tudo.indexOf("\r\n\r\n");
  if (fimCabeca >= 0) {
    r.cabeca = tudo.left(fimCabeca);
    r.bruto = tudo.mid(fimCabeca + 4);
    if (r.cabecalho("Transfer-Encoding").contains("chunked")) r.chunks = dechunk(r.bruto);
  }
  return r;
}
