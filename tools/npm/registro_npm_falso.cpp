/*
 * Answers package metadata and tarballs over loopback HTTP from what publicar() stored in memory.
 * Each socket collects bytes in `_lidos` until its request head is complete, then `_responder`
 * picks the answer by path and closes, except for a raw answer left empty. `modo` is read at each
 * request, so changing it affects the next answer without publishing again. Call ouvir() before
 * baseUrl() or any metadata, since both put the listening port into their URLs.
 */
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
      // The map is keyed by address, so an entry left behind by a client that hung up early could
      // be mistaken for a later socket's.
      connect(s, &QObject::destroyed, this, [this, s] { _lidos.remove(s); });
      connect(s, &QTcpSocket::readyRead, this, [this, s] {
        const QByteArray novo = s->readAll();
        if (!_lidos.contains(s)) return;  // answered already
        // A reference into the hash, invalid once the entry is removed below; `linhas` holds its
        // own copies by then.
        QByteArray &lido = _lidos[s];
        lido += novo;
        const qsizetype fim = lido.indexOf("\r\n\r\n");
        if (fim < 0) return;
        const QList<QByteArray> linhas = lido.left(fim).split('\n');
        // Losing the entry is what marks the request as answered: later bytes on this socket are
        // read and dropped. It must happen before `_responder`, which may leave the connection
        // open.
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

// Port 0 lets the system choose; the return value is the port really in use, or 0 when listening
// failed.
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

// "Latest" follows the order of the calls, not the version numbers: publishing 2.0.0 and then
// 1.9.0 leaves 1.9.0 as latest. Publishing a version again replaces its bytes and commands.
void RegistroNpmFalso::publicar(const QString &pacote, const QString &versao, const QByteArray &tarball,
                                const QMap<QString, QString> &bin) {
  _tarballs[pacote + u'/' + versao] = tarball;
  _bins[pacote + u'/' + versao] = bin;
  _ultimas[pacote] = versao;
}

QByteArray RegistroNpmFalso::_metadata(const QString &pacote, const QString &versao) const {
  const QString chave = pacote + u'/' + versao;
  // The other host is this same server under the name "localhost", so the download would still
  // work; only the host differs from baseUrl().
  const QString host = modo == Modo::outroHost ? QStringLiteral("http://localhost:") + QString::number(_servidor->serverPort())
                                               : baseUrl();
  // Encoding turns the slash of a scoped name into "%2F", so "@openai/codex" stays one path
  // segment and `_responder` can split package from version.
  const QString tarball = host + QStringLiteral("/-/tarball/") + QString::fromLatin1(QUrl::toPercentEncoding(pacote)) +
                          u'/' + QString::fromLatin1(QUrl::toPercentEncoding(versao)) + QStringLiteral(".tgz");
  // Both digests come from the stored bytes, so they are right for the tarball as published; with
  // `sha1` only the algorithm changes.
  const QString integ = modo == Modo::sha1 ? QStringLiteral("sha1-") + QString::fromLatin1(QCryptographicHash::hash(
                                                                           _tarballs.value(chave), QCryptographicHash::Sha1)
                                                                           .toBase64())
                                           : integridade(_tarballs.value(chave));
  QString bin;
  const QMap<QString, QString> comandos = _bins.value(chave);
  for (auto it = comandos.cbegin(); it != comandos.cend(); ++it)
    bin += (bin.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('"') + it.key() + QStringLiteral("\":\"") + it.value() + QLatin1Char('"');
  // All values go in through a single arg() call, which replaces the markers in one pass. Chained
  // calls would take the "%2" of a "%2F" in the tarball URL for a marker.
  return QStringLiteral(R"({"name":"%1","version":"%2","dist":{"tarball":"%3","integrity":"%4"}%5})")
      .arg(pacote, versao, tarball, integ, bin.isEmpty() ? QString() : QString(QStringLiteral(",\"bin\":{") + bin + QLatin1Char('}')))
      .toUtf8();
}

// Tarball paths are handled first, so they neither enter `caminhos` nor can be replaced by
// `respostasCruas`. Raw answers come next and do not count in `pedidosDeMetadata`.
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
    // "%40openai%2Fcodex/1.2.0.tgz" becomes the key "@openai/codex/1.2.0": each part is decoded
    // after the split, and the last four characters, ".tgz", are dropped.
    const QString chave = QUrl::fromPercentEncoding(partes.value(0)) + u'/' +
                          QUrl::fromPercentEncoding(partes.value(1)).chopped(4);
    if (!_tarballs.contains(chave) || modo == Modo::tarballFalha) return enviar(404, "text/plain", "not found");
    ++downloads;
    QByteArray corpo = _tarballs.value(chave);
    // Changes one byte in the middle of a copy. The length still matches, so only the integrity
    // check can tell, and the stored tarball stays intact.
    if (modo == Modo::corrompido && !corpo.isEmpty()) corpo[corpo.size() / 2] = char(corpo[corpo.size() / 2] ^ 0x5a);
    return enviar(200, "application/octet-stream", corpo, modo != Modo::semTamanho);
  }
  caminhos << caminho;
  if (respostasCruas.contains(caminho)) {
    const QByteArray cru = respostasCruas.value(caminho);
    if (cru.isEmpty()) return;  // the head never comes
    s->write(cru);
    s->disconnectFromHost();
    return;
  }
  const QList<QByteArray> partes = caminho.mid(1).split('/');
  const QString pacote = QUrl::fromPercentEncoding(partes.value(0));
  ++pedidosDeMetadata;
  // A scoped name sent with a bare slash, as in "/@openai/codex/latest", makes three parts and
  // gets the 404. The request has been counted already.
  if (modo == Modo::semMetadata || !_ultimas.contains(pacote) || partes.size() > 2)
    return enviar(404, "application/json", R"({"error":"Not found"})");
  // The package document: its tags and every version.
  if (partes.size() == 1) {
    QByteArray versoes;
    // The trailing slash keeps "foo" from also collecting the versions of "foo-bar".
    const QString prefixo = pacote + u'/';
    for (auto it = _tarballs.cbegin(); it != _tarballs.cend(); ++it) {
      if (!it.key().startsWith(prefixo)) continue;
      const QString v = it.key().mid(prefixo.size());
      if (!versoes.isEmpty()) versoes += ',';
      versoes += '"' + v.toUtf8() + "\":" + _metadata(pacote, v);
    }
    const QByteArray corpo = "{\"name\":\"" + pacote.toUtf8() + "\",\"dist-tags\":{\"latest\":\"" +
                             _ultimas.value(pacote).toUtf8() + "\"},\"versions\":{" + versoes + "}}";
    return enviar(200, "application/json", corpo);
  }
  QString versao = QUrl::fromPercentEncoding(partes.value(1));
  if (versao == u"latest") versao = _ultimas.value(pacote);
  // Without this check `_metadata` would describe an unknown version with the hash of no bytes.
  if (!_tarballs.contains(pacote + u'/' + versao)) return enviar(404, "application/json", R"({"error":"Not found"})");
  enviar(200, "application/json", _metadata(pacote, versao));
}
