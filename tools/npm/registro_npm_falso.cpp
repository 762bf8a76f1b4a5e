#include "tools/npm/registro_npm_falso.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

RegistroNpmFalso::RegistroNpmFalso(QObject *parent) : QObject(parent), _servidor(new QTcpServer(this)) {
  connect(_servidor, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *s = _servidor->nextPendingConnection()) {
      _lidos.insert(s, QByteArray());
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QObject::destroyed, this, [this, s] { _lidos.remove(s); });
      connect(s, &QTcpSocket::readyRead, this, [this, s] {
        const QByteArray novo = s->readAll();
        if (!_lidos.contains(s)) return;  // answered already
        QByteArray &lido = _lidos[s];
        lido += novo;
        const qsizetype fim = lido.indexOf("\r\n\r\n");
        if (fim < 0) return;
        const QList<QByteArray> linhas = lido.left(fim).split('\n');
        _lidos.remove(s);
        const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
        for (const QByteArray &l : linhas)
          if (l.toLower().startsWith("user-agent:")) ultimoAgente = l.mid(11).trimmed();
        _responder(s, primeira.value(1));
      });
    }
  });
}

RegistroNpmFalso::~RegistroNpmFalso() = default;

quint16 RegistroNpmFalso::ouvir(quint16 porta) {
  return _servidor->listen(QHostAddress::LocalHost, porta) ? _servidor->serverPort() : 0;
}

QString RegistroNpmFalso::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:") + QString::number(_servidor->serverPort());
}

QString RegistroNpmFalso::integridade(const QByteArray &tarball) {
  return QStringLiteral("sha512-") +
         QString::fromLatin1(QCryptographicHash::hash(tarball, QCryptographicHash::Sha512).toBase64());
}

void RegistroNpmFalso::publicar(const QString &pacote, const QString &versao, const QByteArray &tarball) {
  _tarballs[pacote + u'/' + versao] = tarball;
}

void RegistroNpmFalso::_responder(QTcpSocket *s, const QByteArray &caminho) {
  auto enviar = [s](int status, const QByteArray &tipo, const QByteArray &corpo, bool comTamanho = true) {
    QByteArray cabeca = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Erro") +
                        "\r\nContent-Type: " + tipo + "\r\nConnection: close\r\n";
    if (comTamanho) cabeca += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    s->write(cabeca + "\r\n");
    s->write(corpo);
    s->disconnectFromHost();
  };
  // "/-/tarball/<package>/<version>.tgz", both parts percent-encoded.
  if (caminho.startsWith("/-/tarball/")) {
    const QList<QByteArray> partes = caminho.mid(11).split('/');
    const QString chave = QUrl::fromPercentEncoding(partes.value(0)) + u'/' +
                          QUrl::fromPercentEncoding(partes.value(1)).chopped(4);
    if (!_tarballs.contains(chave) || modo == Modo::tarballFalha) return enviar(404, "text/plain", "not found");
    ++downloads;
    QByteArray corpo = _tarballs.value(chave);
    if (modo == Modo::corrompido && !corpo.isEmpty()) corpo[corpo.size() / 2] = char(corpo[corpo.size() / 2] ^ 0x5a);
    return enviar(200, "application/octet-stream", corpo, modo != Modo::semTamanho);
  }
  const QList<QByteArray> partes = caminho.mid(1).split('/');
  const QString pacote = QUrl::fromPercentEncoding(partes.value(0));
  const QString versao = QUrl::fromPercentEncoding(partes.value(1));
  ++pedidosDeMetadata;
  const QString chave = pacote + u'/' + versao;
  if (partes.size() != 2 || !_tarballs.contains(chave) || modo == Modo::semMetadata)
    return enviar(404, "application/json", R"({"error":"Not found"})");
  const QString host = modo == Modo::outroHost ? QStringLiteral("http://localhost:") + QString::number(_servidor->serverPort())
                                               : baseUrl();
  const QString tarball = host + QStringLiteral("/-/tarball/") + QString::fromLatin1(QUrl::toPercentEncoding(pacote)) +
                          u'/' + QString::fromLatin1(QUrl::toPercentEncoding(versao)) + QStringLiteral(".tgz");
  const QString integ = modo == Modo::sha1 ? QStringLiteral("sha1-") + QString::fromLatin1(QCryptographicHash::hash(
                                                                           _tarballs.value(chave), QCryptographicHash::Sha1)
                                                                           .toBase64())
                                           : integridade(_tarballs.value(chave));
  const QByteArray corpo = QStringLiteral(R"({"name":"%1","version":"%2","dist":{"tarball":"%3","integrity":"%4"}})")
                               .arg(pacote, versao, tarball, integ)
                               .toUtf8();
  enviar(200, "application/json", corpo);
}
