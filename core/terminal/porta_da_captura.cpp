/*
 * Runs an HTTP proxy on the loopback that decides what a browser may load. Each client gets a
 * coroutine, atender, which reads one request head and then chooses: the folder's own host name
 * goes to servirArquivo, any other host goes through destino and is relayed by ligar, and what is
 * not accepted ends in recusar, which also notes the reason. iniciar has to succeed before
 * argumentos is used, since the port exists only once the server listens. Client sockets delete
 * themselves on disconnecting, so the coroutines hold them by guarded pointer and test it after
 * waiting.
 */
#include "core/terminal/porta_da_captura.h"

#include "data/base/espera_de_socket.h"
#include "data/base/guarda.h"
#include "llm/cerca_de_pagina.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>
#include <QtConcurrent>

// Compares text only, so callers resolve links first. The slash added to the folder keeps siblings
// out: for "/a/site", "/a/site/x" is inside and "/a/site2/x" is not.
bool PortaDaCaptura::dentroDe(const QString &arquivo, const QString &pasta) {
#ifdef Q_OS_WIN
  const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
  const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
  QString p = pasta;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return arquivo.compare(p, cs) == 0 || arquivo.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'), cs);
}

namespace {

constexpr int kEspera = 30000;
// What one side may have waiting to be written before the other is read on.
constexpr qint64 kAdiante = qint64(1) << 20;

void passar(QTcpSocket *de, QTcpSocket *para) {
  // With 1 MiB or more still unwritten the data stays where it is; the bytesWritten signal calls
  // this again as the backlog shrinks.
  if (para->bytesToWrite() < kAdiante && de->bytesAvailable() > 0) para->write(de->readAll());
}

// Bytes flow both ways, bounded by what the slower side takes; when either
// side closes, what it sent is delivered and the other closes too.
void ligar(QTcpSocket *a, QTcpSocket *b) {
  for (const std::pair<QTcpSocket *, QTcpSocket *> &sentido : {std::pair{a, b}, std::pair{b, a}}) {
    QTcpSocket *de = sentido.first, *para = sentido.second;
    // The bounded buffer makes Qt stop reading from the network when it is full, so TCP slows the
    // sender down instead of memory growing.
    de->setReadBufferSize(kAdiante);
    QObject::connect(de, &QIODevice::readyRead, para, [de, para] { passar(de, para); });
    QObject::connect(para, &QIODevice::bytesWritten, de, [de, para] { passar(de, para); });
    QObject::connect(de, &QAbstractSocket::disconnected, para, [de, para] {
      para->write(de->readAll());
      para->disconnectFromHost();
    });
    // Bytes that came in before the signals were connected may raise no new readyRead, so they are
    // passed on here.
    passar(de, para);
  }
}

// Where a host may be reached: this computer's loopback as it is, any other
// only through the page reader's fence.
QCoro::Task<std::variant<QHostAddress, QString>> destino(QString host, int porta) {
  const QString h = host.startsWith(u'[') && host.endsWith(u']') ? host.mid(1, host.size() - 2) : host;
  QHostAddress a;
  if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || h == u"0.0.0.0")
    co_return QHostAddress(QHostAddress::LocalHost);
  if (a.setAddress(h) && a.isLoopback()) co_return a;
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(h);
  u.setPort(porta);
  const std::variant<QHostAddress, QString> r = co_await CercaDePagina::conferir(u);
  co_return r;
}

// The head for the server: the path alone in the request line, and one
// request per connection.
QByteArray cabecaParaOServidor(const QList<QByteArray> &linhas, const QByteArray &metodo, const QUrl &url) {
  QByteArray alvo = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (alvo.isEmpty()) alvo = "/";
  QByteArray r = metodo + ' ' + alvo + " HTTP/1.1\r\n";
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const QByteArray nome = linhas[i].left(linhas[i].indexOf(':')).trimmed().toLower();
    // These headers concern the browser's link to the proxy. After this head the bytes are relayed
    // without being parsed, so the server is asked to close after one answer rather than keep the
    // connection for another request.
    if (nome == "proxy-connection" || nome == "proxy-authorization" || nome == "connection" || nome == "keep-alive")
      continue;
    r += linhas[i] + "\r\n";
  }
  return r + "Connection: close\r\n\r\n";
}

struct Lido {
  int status = 404;
  QString caminho;
  QByteArray tipo;
  QByteArray corpo;
};

// Runs on a worker thread, so it works on copies and touches no member. The status stays 404 until
// the real path is known to be a file inside the folder, then 403 until it has been read and fits,
// then 200.
Lido lerDaPasta(const QString &pasta, const QString &caminho) {
  Lido l;
  const QString pedido = pasta + QDir::cleanPath(QLatin1Char('/') + caminho);
  // Resolves links and ".." and is empty for a path that does not exist; the folder test has to
  // use this path, not the one asked for.
  const QString real = QFileInfo(pedido).canonicalFilePath();
  l.caminho = real.isEmpty() ? pedido : real;
  if (pasta.isEmpty() || real.isEmpty() || !PortaDaCaptura::dentroDe(real, pasta) || !QFileInfo(real).isFile()) return l;
  QFile a(real);
  l.status = 403;
  if (!a.open(QIODevice::ReadOnly)) return l;
  // One byte past the limit tells a file that is too large from one of exactly 64 MiB.
  l.corpo = a.read(PortaDaCaptura::kMaiorArquivo + 1);
  if (l.corpo.size() > PortaDaCaptura::kMaiorArquivo) return {403, l.caminho, {}, {}};
  l.tipo = QMimeDatabase().mimeTypeForFile(real, QMimeDatabase::MatchExtension).name().toUtf8();
  l.status = 200;
  return l;
}

} // namespace

PortaDaCaptura::PortaDaCaptura(const QString &pasta, QObject *parent) : QObject(parent) {
  // A folder that does not exist gives an empty path and so behaves as none.
  if (!pasta.isEmpty()) _pasta = QFileInfo(pasta).canonicalFilePath();
  // The random label makes the name differ from one capture to the next, and the reserved ending
  // "invalid" never names a real host.
  _host = QString::number(QRandomGenerator::system()->generate64(), 16) + QStringLiteral(".projeto.invalid");
  QObject::connect(&_servidor, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *c = _servidor.nextPendingConnection()) {
      QObject::connect(c, &QAbstractSocket::disconnected, c, &QObject::deleteLater);
      // Finished coroutines are cleared when the next client arrives; one that ends without
      // waiting is not stored.
      std::erase_if(_tarefas, [](const QCoro::Task<void> &t) { return t.isReady(); });
      QCoro::Task<void> t = atender(c);
      if (!t.isReady()) _tarefas.push_back(std::move(t));
    }
  });
}

PortaDaCaptura::~PortaDaCaptura() = default;

bool PortaDaCaptura::iniciar() { return _servidor.listen(QHostAddress(QHostAddress::LocalHost), 0); }

QString PortaDaCaptura::enderecoDe(const QString &arquivo) const {
  const QString real = QFileInfo(arquivo).canonicalFilePath();
  if (_pasta.isEmpty() || real.isEmpty() || !dentroDe(real, _pasta)) return {};
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(_host);
  // For the folder "/p", "/p/a b.html" gives "/a%20b.html" after the host. When the folder is a
  // root its own slash is cut off too, hence the check below.
  QString caminho = real.mid(_pasta.size());
  if (!caminho.startsWith(u'/')) caminho.prepend(u'/');
  u.setPath(caminho);
  return QString::fromLatin1(u.toEncoded());
}

QStringList PortaDaCaptura::argumentos() const {
  return {QStringLiteral("--proxy-server=http://127.0.0.1:") + QString::number(porta()),
          QStringLiteral("--proxy-bypass-list=<-loopback>"),
          QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp")};
}

void PortaDaCaptura::recusar(QTcpSocket *cliente, int status, const QString &motivo) {
  // The reason is noted even when the client has already gone.
  _recusados << motivo;
  if (!cliente) return;
  cliente->write("HTTP/1.1 " + QByteArray::number(status) + " Recusado\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  cliente->disconnectFromHost();
}

QCoro::Task<void> PortaDaCaptura::atender(QTcpSocket *bruto) {
  Guarda eu(this);
  QPointer<QTcpSocket> c(bruto);
  QByteArray lido;
  qsizetype fim = -1;
  while ((fim = lido.indexOf("\r\n\r\n")) < 0) {
    // Reads stop at 64 KiB plus one byte, so a head still without its blank line at that size is
    // cut off unanswered.
    if (lido.size() > kMaiorCabeca) {
      c->abort();
      co_return;
    }
    EsperaDeSocket e(c, EsperaDeSocket::leitura, kEspera);
    GUARDADO(eu, const bool chegou = co_await e);
    if (!c) co_return;
    // A wait that failed still lets bytes already received be read.
    if (!chegou && c->bytesAvailable() == 0) {
      c->abort();
      co_return;
    }
    lido += c->read(kMaiorCabeca + 1 - lido.size());
  }
  const QList<QByteArray> linhas = lido.left(fim).split('\n');
  QList<QByteArray> limpas;
  for (const QByteArray &l : linhas) limpas << (l.endsWith('\r') ? l.chopped(1) : l);
  // What followed the head, such as the start of a body, has left the socket's buffer and must be
  // sent on by hand.
  const QByteArray resto = lido.mid(fim + 4);
  const QList<QByteArray> pedido = limpas.value(0).split(' ');
  const QByteArray metodo = pedido.value(0), alvo = pedido.value(1);
  const bool tunel = metodo == "CONNECT";
  // CONNECT names only "host:port"; the prefix makes it an address QUrl can split.
  QUrl url = tunel ? QUrl(QStringLiteral("https://") + QString::fromLatin1(alvo)) : QUrl::fromEncoded(alvo, QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (!tunel && esquema != u"http") || !url.userInfo().isEmpty()) {
    recusar(c, 400, QStringLiteral("pedido ") + QString::fromLatin1(limpas.value(0).left(200)));
    co_return;
  }
  if (url.host().compare(_host, Qt::CaseInsensitive) == 0) {
    if (tunel) {
      recusar(c, 403, QStringLiteral("túnel para a pasta"));
      co_return;
    }
    QCoro::Task<void> servir = servirArquivo(c, metodo, url.path(QUrl::FullyDecoded));
    co_await servir;
    co_return;
  }
  const int porta = url.port(tunel ? 443 : 80);
  GUARDADO(eu, const std::variant<QHostAddress, QString> onde = co_await destino(url.host(), porta));
  if (!c) co_return;
  if (std::holds_alternative<QString>(onde)) {
    recusar(c, 403, QStringLiteral("rede ") + url.host() + u':' + QString::number(porta) + QStringLiteral(": ") +
                        std::get<QString>(onde));
    co_return;
  }
  // As a child of the client socket, the server socket is deleted along with it.
  auto *servidor = new QTcpSocket(c);
  servidor->connectToHost(std::get<QHostAddress>(onde), quint16(porta));
  EsperaDeSocket conexao(servidor, EsperaDeSocket::conexao, kEspera);
  GUARDADO(eu, const bool conectou = co_await conexao);
  if (!c) co_return;
  if (!conectou) {
    c->write("HTTP/1.1 502 Sem resposta\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    c->disconnectFromHost();
    co_return;
  }
  if (tunel) {
    c->write("HTTP/1.1 200 Connection established\r\n\r\n");
    servidor->write(resto);
  } else {
    servidor->write(cabecaParaOServidor(limpas, metodo, url) + resto);
  }
  // From here the signals carry the traffic and the coroutine ends.
  ligar(c, servidor);
}

QCoro::Task<void> PortaDaCaptura::servirArquivo(QTcpSocket *bruto, QByteArray metodo, QString caminho) {
  Guarda eu(this);
  QPointer<QTcpSocket> c(bruto);
  if (metodo != "GET" && metodo != "HEAD") {
    recusar(c, 405, QStringLiteral("método ") + QString::fromLatin1(metodo.left(20)));
    co_return;
  }
  const QString pasta = _pasta;
  const QFuture<Lido> lendo = QtConcurrent::run([pasta, caminho] { return lerDaPasta(pasta, caminho); });
  GUARDADO(eu, const Lido l = co_await lendo);
  if (l.status != 200) {
    recusar(c, l.status, QStringLiteral("arquivo ") + l.caminho);
    co_return;
  }
  if (!c) co_return;
  QByteArray cabeca = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(l.corpo.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  if (!l.tipo.isEmpty()) cabeca += "Content-Type: " + l.tipo + "\r\n";
  // HEAD gets the same headers, the length included, without the body.
  c->write(cabeca + "\r\n" + (metodo == "HEAD" ? QByteArray() : l.corpo));
  c->disconnectFromHost();
}
