/*
 * Turns the source of a file, which may be a local path, a data URI or an http(s) address, into a
 * path on disk, and works out names and extensions for it. arquivoDaFonte drives the work: local
 * files are returned in place, data URIs are decoded into a temporary file, and remote ones are
 * streamed there by Baixador while the coroutine waits for its signal. Failures reach the caller
 * as FalhaDaFonte. Both data URIs and downloads are held to the same size cap, tetoDaFonte.
 */
#include "ui/mensagem/saida_de_arquivo.h"

#include "data/base/proximo_sinal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>

namespace saida {

namespace {

// Returns the extension with its dot in lower case, or empty when it is not 1 to 12 plain letters
// or digits. "A.PNG" gives ".png", while "notas.final-2" gives nothing. Backslashes are turned
// first so that Windows paths split too.
QString extensaoValida(const QString &nomeOuCaminho) {
  QString base = nomeOuCaminho;
  base.replace(u'\\', u'/');
  base = base.mid(base.lastIndexOf(u'/') + 1);
  const qsizetype ponto = base.lastIndexOf(u'.');
  if (ponto < 0) return {};
  const QString e = base.mid(ponto).toLower();
  static const QRegularExpression padrao(QStringLiteral("^\\.[a-z0-9]{1,12}$"));
  return padrao.match(e).hasMatch() ? e : QString();
}

QString temporario(const QString &ext) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  return QDir(QDir::tempPath()).filePath(QStringLiteral("vexora-arquivo-%1%2").arg(us).arg(ext));
}

// Unique even for two copies in one microsecond.
QString temporarioUnico(const QString &ext) {
  QString c = temporario(ext);
  // Each retry reads the clock again and also puts a counter before the extension, so the name
  // changes even if the clock has not moved.
  for (int i = 1; QFileInfo::exists(c); ++i) c = temporario(QStringLiteral("-%1%2").arg(i).arg(ext));
  return c;
}

// One GET streamed to a file: no cookies, no keys, capped in size and in
// silence. Says once how it ended ("" when well).
class Baixador : public QObject {
  Q_OBJECT
public:
  Baixador(const QUrl &url, const QString &destino) : _arquivo(destino) {
    if (!_arquivo.open(QIODevice::WriteOnly)) {
      // Deferred to the event loop: a signal emitted inside the constructor would come before
      // anyone could connect to it.
      QTimer::singleShot(0, this, [this] { acabar(QStringLiteral("não consegui gravar o arquivo")); });
      return;
    }
    QNetworkRequest pedido(url);
    pedido.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    pedido.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed, except from https down to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    _resposta = _rede.get(pedido);
    _silencio.setSingleShot(true);
    // Restarted by every chunk in ler, so it limits the gap between chunks and not the length of
    // the whole download.
    _silencio.setInterval(silencioMaximoMs);
    connect(&_silencio, &QTimer::timeout, this, [this] { acabar(QStringLiteral("o download parou de responder")); });
    _silencio.start();
    connect(_resposta, &QNetworkReply::readyRead, this, [this] { ler(); });
    connect(_resposta, &QNetworkReply::finished, this, [this] { fim(); });
  }
  ~Baixador() override {
    // The reply is null when the file could not be opened, since no request was made then.
    if (_resposta) _resposta->abort();
  }

Q_SIGNALS:
  void terminou(const QString &erro);

private:
  void ler() {
    if (_acabou) return;
    _silencio.start();
    const QByteArray b = _resposta->readAll();
    _total += b.size();
    // Counted before the write, so the chunk that crosses the cap never reaches the disk.
    if (_total > tetoDaFonte) {
      acabar(QStringLiteral("o arquivo passa de 512 MiB"));
      return;
    }
    if (_arquivo.write(b) != b.size()) acabar(QStringLiteral("não consegui gravar o arquivo"));
  }
  // The order of the checks picks the message: an HTTP error status is reported as its number
  // before Qt's own error text. Status 0 means no HTTP answer came, so the network error is tried
  // first for it.
  void fim() {
    if (_acabou) return;
    const int status = _resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
      acabar(QStringLiteral("HTTP %1").arg(status));
      return;
    }
    if (_resposta->error() != QNetworkReply::NoError) {
      acabar(_resposta->errorString());
      return;
    }
    if (status < 200 || status > 299) {
      acabar(QStringLiteral("HTTP %1").arg(status));
      return;
    }
    // Takes what is left in the reply's buffer. This can itself end the download, by the cap or a
    // failed write, hence the test that follows.
    ler();
    if (_acabou) return;
    // A body cut before its declared length is a failed download.
    const QVariant tamanho = _resposta->header(QNetworkRequest::ContentLengthHeader);
    if (tamanho.isValid() && _total < tamanho.toLongLong()) {
      acabar(QStringLiteral("o download não terminou"));
      return;
    }
    // Buffered data may fail only when flushed, so success is announced after that.
    acabar(_arquivo.flush() ? QString() : QStringLiteral("não consegui gravar o arquivo"));
  }
  // Every ending goes through here, and the flag lets only the first one emit.
  void acabar(const QString &erro) {
    if (_acabou) return;
    _acabou = true;
    _silencio.stop();
    if (_resposta) {
      // Disconnected before the abort, because abort emits finished and would call fim again.
      _resposta->disconnect(this);
      _resposta->abort();
    }
    // Closed before the signal, so whoever receives it can read or remove the file.
    _arquivo.close();
    Q_EMIT terminou(erro);
  }

  QNetworkAccessManager _rede;
  QPointer<QNetworkReply> _resposta;
  QFile _arquivo;
  QTimer _silencio;
  qint64 _total = 0;
  bool _acabou = false;
};

} // namespace

bool fonteRemota(const QString &fonte) {
  const QUrl url(fonte);
  const QString e = url.scheme().toLower();
  return url.isValid() && (e == u"http" || e == u"https");
}

// Tries the given name, then the path of the source, then the MIME type, and falls back to ".jpg",
// which also covers image types not listed.
QString extensao(const QString &fonte, const QString &mime, const std::optional<QString> &nome) {
  if (nome) {
    const QString e = extensaoValida(nome->trimmed());
    if (!e.isEmpty()) return e;
  }
  const QUrl url(fonte);
  // Taking the URL's path drops the query: an address ending in "a.png?w=2" still gives ".png".
  const QString caminho = url.isValid() && !url.scheme().isEmpty() && !fonte.startsWith(u"data:", Qt::CaseInsensitive)
                              ? url.path()
                              : fonte;
  // The payload of a data URI can contain slashes and dots, which would be mistaken for a file
  // name.
  if (!fonte.startsWith(u"data:", Qt::CaseInsensitive)) {
    const QString e = extensaoValida(caminho);
    if (!e.isEmpty()) return e;
  }
  const QString m = mime.trimmed().toLower();
  if (m == u"image/png") return QStringLiteral(".png");
  if (m == u"image/webp") return QStringLiteral(".webp");
  if (m == u"image/gif") return QStringLiteral(".gif");
  // A known type that is not a picture keeps its own extension.
  if (!m.isEmpty() && !m.startsWith(u"image/")) {
    const QMimeType t = QMimeDatabase().mimeTypeForName(m);
    if (t.isValid() && !t.preferredSuffix().isEmpty()) return u'.' + t.preferredSuffix();
  }
  return QStringLiteral(".jpg");
}

// Returns nothing for malformed input, while an empty payload is valid and gives an empty array.
std::optional<QByteArray> bytesDeDataUri(const QString &uri) {
  if (!uri.startsWith(u"data:", Qt::CaseInsensitive)) return std::nullopt;
  const qsizetype virgula = uri.indexOf(u',');
  if (virgula < 0) return std::nullopt;
  // 5 is the length of "data:"; the header runs from there to the first comma.
  const QString cabeca = uri.mid(5, virgula - 5);
  const QByteArray corpo = uri.mid(virgula + 1).toLatin1();
  if (cabeca.endsWith(u";base64", Qt::CaseInsensitive)) {
    auto r = QByteArray::fromBase64Encoding(corpo, QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    return *r;
  }
  // fromPercentEncoding reports no errors, so a "%" without two hex digits after it is refused
  // beforehand.
  static const QRegularExpression malformado(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
  if (malformado.match(QString::fromLatin1(corpo)).hasMatch()) return std::nullopt;
  return QByteArray::fromPercentEncoding(corpo);
}

// Folders in a given name are dropped: "fotos/gato.png" becomes "gato.png". Without a name, one is
// built from the time and the deduced extension.
QString nomeSugerido(const QString &fonte, const QString &mime, const std::optional<QString> &nome, qint64 agoraMs) {
  if (nome && !nome->trimmed().isEmpty()) {
    QString n = nome->trimmed();
    n.replace(u'\\', u'/');
    return n.mid(n.lastIndexOf(u'/') + 1);
  }
  return QStringLiteral("vexora-%1%2").arg(agoraMs).arg(extensao(fonte, mime));
}

// The parameters are taken by value because the coroutine may outlive the caller's strings while
// it is suspended. A local source returns its own path and not a copy, so the caller must not
// assume the result is a temporary file it may delete.
QCoro::Task<QString> arquivoDaFonte(QString fonte, QString mime, std::optional<QString> nome) {
  if (!fonteRemota(fonte) && !fonte.startsWith(u"data:", Qt::CaseInsensitive)) {
    QString caminho = fonte;
    if (fonte.startsWith(u"file://", Qt::CaseInsensitive)) caminho = QUrl(fonte).toLocalFile();
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) throw FalhaDaFonte("arquivo ausente");
    co_return caminho;
  }
  const QString destino = temporarioUnico(extensao(fonte, mime, nome));
  if (!fonteRemota(fonte)) {
    // A data URI of more than the cap in its text cannot decode to less.
    if (qint64(fonte.size()) > tetoDaFonte * 4 / 3 + 64) throw FalhaDaFonte("o arquivo passa de 512 MiB");
    const auto bytes = bytesDeDataUri(fonte);
    if (!bytes) throw FalhaDaFonte("endereço data: inválido");
    // The check on the text leaves some slack for the header, so the decoded size is measured as
    // well.
    if (bytes->size() > tetoDaFonte) throw FalhaDaFonte("o arquivo passa de 512 MiB");
    QFile f(destino);
    if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.flush())
      throw FalhaDaFonte("não consegui gravar o arquivo");
    co_return destino;
  }
  // Held in the coroutine's frame, so the download stays alive through the wait and is destroyed
  // when the coroutine ends.
  auto baixador = std::make_unique<Baixador>(QUrl(fonte), destino);
  ProximoSinal espera(baixador.get(), &Baixador::terminou);
  const std::optional<QString> erro = co_await espera;
  // An empty string means success; no value at all means the wait ended without a result and
  // counts as failure. Either way the partial file is removed before throwing.
  if (!erro || !erro->isEmpty()) {
    QFile::remove(destino);
    throw FalhaDaFonte(erro ? erro->toStdString() : std::string("o download não terminou"));
  }
  co_return destino;
}

} // namespace saida

#include "saida_de_arquivo.moc"
