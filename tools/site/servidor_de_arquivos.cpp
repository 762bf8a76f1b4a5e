/*
 * Serves published byte arrays over HTTP on a loopback port, spoiling chosen answers according to
 * faults queued per path. A new connection collects bytes in _entrada until the blank line that
 * ends the headers; _atender then parses and records the request, and _responder takes the next
 * fault for the path and writes the answer. Files, faults and the request log are shared by all
 * connections and run on the object's event loop. Publish a file and queue its faults before the
 * request arrives, since both are looked up when the answer is written.
 */
#include "tools/site/servidor_de_arquivos.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace site {

namespace {

QByteArray razao(int status) {
  switch (status) {
  case 200: return "OK";
  case 206: return "Partial Content";
  case 302: return "Found";
  case 404: return "Not Found";
  case 416: return "Range Not Satisfiable";
  default: return "Status";
  }
}

// The Connection: close line matches how the answers end: the helpers below disconnect once the
// output has left, so a client sees a short body as an early end of stream.
void escreverCabeca(QTcpSocket *s, int status, const QList<QPair<QByteArray, QByteArray>> &cabecalhos) {
  QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + razao(status) + "\r\n";
  for (const auto &[k, v] : cabecalhos) h += k + ": " + v + "\r\n";
  h += "Connection: close\r\n\r\n";
  s->write(h);
}

// Disconnects only after the socket's write buffer is empty. With bytes still queued it waits for
// bytesWritten, which can fire several times, so the buffer is tested again on each signal.
void fecharDepois(QTcpSocket *s) {
  if (s->bytesToWrite() == 0) {
    s->disconnectFromHost();
    return;
  }
  QObject::connect(s, &QTcpSocket::bytesWritten, s, [s] {
    if (s->bytesToWrite() == 0) s->disconnectFromHost();
  });
}

} // namespace

ServidorDeArquivos::ServidorDeArquivos(QObject *parent) : QObject(parent) {
  // Port 0 lets the system pick a free one, so url() must be asked for the address after
  // construction.
  _servidor.listen(QHostAddress::LocalHost, 0);
  connect(&_servidor, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *s = _servidor.nextPendingConnection()) {
      s->setParent(this);
      connect(s, &QTcpSocket::readyRead, this, [this, s] { _atender(s); });
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QObject::destroyed, this, [this, s] { _entrada.remove(s); });
    }
  });
}

ServidorDeArquivos::~ServidorDeArquivos() = default;

QUrl ServidorDeArquivos::url(const QString &caminho) const {
  return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(porta()) + caminho);
}

void ServidorDeArquivos::publicar(const QByteArray &caminho, QByteArray corpo, QByteArray tipo) {
  _arquivos.insert(caminho, {std::move(corpo), std::move(tipo)});
}

void ServidorDeArquivos::retirar(const QByteArray &caminho) { _arquivos.remove(caminho); }

void ServidorDeArquivos::falhar(const QByteArray &caminho, Falha falha) { _falhas[caminho].append(falha); }

int ServidorDeArquivos::pedidosDe(const QByteArray &caminho) const {
  int n = 0;
  for (const auto &p : _pedidos)
    if (p.caminho == caminho) ++n;
  return n;
}

void ServidorDeArquivos::_atender(QTcpSocket *s) {
  QByteArray &e = _entrada[s];
  e += s->readAll();
  // A request may arrive in pieces, so the size is tested on the accumulated buffer; one that
  // passes 64 KiB is dropped without an answer.
  if (e.size() > 64 * 1024) {
    s->abort();
    return;
  }
  const int fim = e.indexOf("\r\n\r\n");
  if (fim < 0) return;
  const QList<QByteArray> linhas = e.left(fim).split('\n');
  e.clear();
  // One request is served per connection: without this, later bytes such as a request body would
  // start another parse.
  disconnect(s, &QTcpSocket::readyRead, this, nullptr);
  PedidoRecebido p;
  const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
  p.metodo = primeira.value(0);
  p.caminho = QUrl::fromEncoded(primeira.value(1)).path(QUrl::FullyEncoded).toUtf8();
  for (int i = 1; i < linhas.size(); ++i) {
    const int dp = linhas[i].indexOf(':');
    // Splits at the first colon, so "Host: a:80" gives "host" and "a:80". The trim also removes
    // the carriage return left by splitting on the line feed.
    if (dp > 0) p.cabecalhos.insert(linhas[i].left(dp).trimmed().toLower(), linhas[i].mid(dp + 1).trimmed());
  }
  _pedidos.append(p);
  // The request is already in the log and the answer not yet chosen, so a directly connected slot
  // can count it and still queue a fault for it.
  Q_EMIT pediu(p.caminho);
  _responder(s, p);
}

void ServidorDeArquivos::_responder(QTcpSocket *s, const PedidoRecebido &p) {
  Falha falha;
  auto &fila = _falhas[p.caminho];
  if (!fila.isEmpty()) {
    // The fault is copied before its count drops. With vezes 2, the first answer leaves 1, the
    // second reaches 0 and removes the entry, and the third meets the next fault or none.
    falha = fila.first();
    if (falha.vezes > 0 && --fila.first().vezes == 0) fila.removeFirst();
  }
  using T = Falha::Tipo;
  if (falha.tipo == T::silencio) return;
  if (falha.tipo == T::status) {
    const QByteArray corpo = "falha " + QByteArray::number(falha.status);
    escreverCabeca(s, falha.status, {{"Content-Length", QByteArray::number(corpo.size())}});
    s->write(corpo);
    fecharDepois(s);
    return;
  }
  if (falha.tipo == T::redirecionar) {
    escreverCabeca(s, 302, {{"Location", falha.destino}, {"Content-Length", "0"}});
    fecharDepois(s);
    return;
  }
  const auto it = _arquivos.constFind(p.caminho);
  if (it == _arquivos.cend()) {
    escreverCabeca(s, 404, {{"Content-Length", "0"}});
    fecharDepois(s);
    return;
  }
  const QByteArray &tudo = it->corpo;
  qint64 de = 0;
  int status = 200;
  static const QRegularExpression faixa(QStringLiteral("^bytes=(\\d+)-$"));
  const auto m = faixa.match(QString::fromLatin1(p.cabecalhos.value("range")));
  if (m.hasMatch() && falha.tipo != T::ignorarFaixa) {
    de = m.captured(1).toLongLong();
    // For a 250-byte file, "bytes=100-" gives 206 with 150 bytes and "bytes 100-249/250"; a start
    // of 250 is already past the last byte and gives 416.
    if (de >= tudo.size()) {
      escreverCabeca(s, 416, {{"Content-Range", "bytes */" + QByteArray::number(tudo.size())}, {"Content-Length", "0"}});
      fecharDepois(s);
      return;
    }
    status = 206;
  }
  qint64 inicioDeclarado = de;
  if (status == 206 && falha.tipo == T::outraFaixa) {
    inicioDeclarado = 0;
    de = 0;
  }
  QByteArray corpo = tudo.mid(de);
  QList<QPair<QByteArray, QByteArray>> cabecalhos{{"Content-Type", it->tipo}};
  qint64 declarado = corpo.size();
  // Only the declared length grows; the body stays as it is, so the client is left waiting for
  // bytes when the connection closes.
  if (falha.tipo == T::prometerMais) declarado += falha.bytes;
  cabecalhos.append({"Content-Length", QByteArray::number(declarado)});
  if (status == 206)
    cabecalhos.append({"Content-Range", "bytes " + QByteArray::number(inicioDeclarado) + '-' +
                                            QByteArray::number(inicioDeclarado + corpo.size() - 1) + '/' +
                                            QByteArray::number(tudo.size())});
  escreverCabeca(s, status, cabecalhos);
  if (p.metodo == "HEAD") {
    fecharDepois(s);
    return;
  }
  if (falha.tipo == T::cortar) {
    s->write(corpo.left(falha.bytes));
    s->flush();
    // The connection ends once what was sent has left.
    fecharDepois(s);
    return;
  }
  if (falha.tipo == T::excesso) corpo += QByteArray(falha.bytes, 'x');
  if (falha.tipo == T::gotejar) {
    auto resta = std::make_shared<QByteArray>(corpo);
    auto *t = new QTimer(s);
    t->setInterval(falha.intervaloMs);
    // At least one byte leaves per tick, otherwise a fault with bytes at 0 would never empty the
    // rest.
    const qint64 passo = std::max<qint64>(1, falha.bytes);
    connect(t, &QTimer::timeout, s, [s, t, resta, passo] {
      s->write(resta->left(passo));
      resta->remove(0, passo);
      if (resta->isEmpty()) {
        t->stop();
        fecharDepois(s);
      }
    });
    t->start();
    return;
  }
  // Large bodies go out as the socket drains, never all queued at once.
  auto dados = std::make_shared<QByteArray>(std::move(corpo));
  auto enviados = std::make_shared<qint64>(0);
  auto enviar = [s, dados, enviados] {
    // Tops the socket buffer up in pieces of 256 KiB while it holds less than 1 MiB. Each
    // bytesWritten runs this again, and the connection closes once everything was handed over and
    // has left.
    while (*enviados < dados->size() && s->bytesToWrite() < (qint64(1) << 20)) {
      const qint64 passo = std::min<qint64>(dados->size() - *enviados, qint64(256) << 10);
      s->write(dados->constData() + *enviados, passo);
      *enviados += passo;
    }
    if (*enviados == dados->size() && s->bytesToWrite() == 0) s->disconnectFromHost();
  };
  connect(s, &QTcpSocket::bytesWritten, s, enviar);
  enviar();
}

} // namespace site
