/*
 * Makes a project file viewable in a browser through a server on the loopback address. Opening a
 * file resolves it and its root to canonical paths, then uses either an in-process static server
 * or, for PHP, a child process running PHP's built-in server with a generated router script; each
 * kind is kept per root and reused. Both demand a random secret, carried as the first segment of
 * the address or in a cookie the server sets. The PHP side is written as coroutines, which check
 * through a QPointer that the object still exists after a wait before touching its members.
 * Shutting down waits for starts in progress, then ends the servers and deletes the router
 * scripts.
 */
#include "core/codigo/servidor_previa.h"

#include "core/codigo/regras_do_mapa.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/espera_de_processo.h"
#include "data/base/espera_de_socket.h"
#include "data/base/pastas.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Paths that differ in case alone name the same file on Windows, so containment is compared
// accordingly.
constexpr Qt::CaseSensitivity kCaixaDoDisco =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// Both canonical; the file is the root or lies under it.
bool dentroDaRaiz(const QString &raiz, const QString &caminho) {
  if (caminho.compare(raiz, kCaixaDoDisco) == 0) return true;
  // The closing slash matters: without it the root /a/proj would also admit /a/project2. A root
  // that already ends in one, such as "/", isn't given a second.
  const QString prefixo = raiz.endsWith(u'/') ? raiz : raiz + QLatin1Char('/');
  return caminho.startsWith(prefixo, kCaixaDoDisco);
}

QString relativoA(const QString &raiz, const QString &caminho) {
  return QDir(raiz).relativeFilePath(caminho);
}

QUrl enderecoDe(quint16 porta, const QString &segredo, const QString &relativo) {
  QString caminho = QLatin1Char('/') + segredo;
  // Segments are encoded one by one so the slashes between them survive: "a b/c#1.html" becomes
  // "a%20b/c%231.html".
  for (const QString &s : relativo.split(u'/', Qt::SkipEmptyParts))
    caminho += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(QStringLiteral("127.0.0.1"));
  u.setPort(porta);
  // The path is already percent-encoded; tolerant mode keeps those escapes, where decoded mode
  // would encode their "%" again.
  u.setPath(caminho, QUrl::TolerantMode);
  return u;
}

}  // namespace

// The codes are the ones FalhaServidorPrevia carries. One not listed here falls through to the
// last line, which shows the code itself.
QString mensagemFalhaServidorPrevia(const QString &codigo) {
  if (codigo == u"php_nao_instalado")
    return QStringLiteral("PHP não está instalado neste aparelho. Instale o PHP para executar a prévia.");
  if (codigo == u"php_nao_salvo")
    return QStringLiteral("Salve o arquivo PHP antes de abrir a prévia, para executar exatamente o conteúdo do projeto.");
  if (codigo == u"php_projeto_nao_local")
    return QStringLiteral("A prévia PHP precisa de um projeto local neste aparelho. Projetos SSH ou de rede continuam "
                          "disponíveis no editor.");
  if (codigo == u"php_nao_iniciou") return QStringLiteral("O PHP está instalado, mas o servidor local de prévia não iniciou.");
  if (codigo == u"arquivo_fora_do_projeto")
    return QStringLiteral("O arquivo está fora da pasta do projeto e não pode ser servido.");
  if (codigo == u"arquivo_inexistente") return QStringLiteral("O arquivo da prévia não existe mais.");
  if (codigo == u"raiz_inexistente") return QStringLiteral("A pasta do projeto não existe mais neste aparelho.");
  return QStringLiteral("Não consegui iniciar a prévia local (") + codigo + QStringLiteral(").");
}

QString mensagemFalhaServidorPrevia(const FalhaServidorPrevia &falha) { return mensagemFalhaServidorPrevia(falha.codigo); }

namespace {

// A status without a case here is sent with the 500 phrase, so a new one needs its own line.
QByteArray razaoDe(int status) {
  switch (status) {
  case 200: return "OK";
  case 400: return "Bad Request";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 411: return "Length Required";
  case 413: return "Payload Too Large";
  case 431: return "Request Header Fields Too Large";
  default: return "Internal Server Error";
  }
}

// A request's head: its line and fields (names in lower case, repeated ones
// joined).
struct CabecaDoPedido {
  QByteArray metodo;
  QByteArray alvo;
  QByteArray versao;
  QHash<QByteArray, QByteArray> campos;
};

// `bruto` is the head without its closing blank line. Anything malformed gives none, which the
// connection answers with 400.
std::optional<CabecaDoPedido> lerCabecaDoPedido(const QByteArray &bruto) {
  QList<QByteArray> linhas = bruto.split('\n');
  for (QByteArray &l : linhas)
    if (l.endsWith('\r')) l.chop(1);
  const QList<QByteArray> primeira = linhas.first().split(' ');
  // Exactly three parts, and a target that begins with "/": the absolute form used with proxies
  // and the "*" of OPTIONS are refused.
  if (primeira.size() != 3 || primeira[0].isEmpty() || !primeira[1].startsWith('/') ||
      !primeira[2].startsWith("HTTP/1."))
    return std::nullopt;
  CabecaDoPedido c{primeira[0], primeira[1], primeira[2], {}};
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const qsizetype dois = linhas[i].indexOf(':');
    // A line with no colon, or with nothing before it, refuses the whole request.
    if (dois <= 0) return std::nullopt;
    const QByteArray nome = linhas[i].left(dois).trimmed().toLower();
    const QByteArray valor = linhas[i].mid(dois + 1).trimmed();
    const auto ja = c.campos.find(nome);
    if (ja == c.campos.end()) c.campos.insert(nome, valor);
    else *ja += (nome == "cookie" ? "; " : ", ") + valor;
  }
  return c;
}

QString valorDoCookie(const CabecaDoPedido &pedido, const QString &nome) {
  for (const QByteArray &par : pedido.campos.value("cookie").split(';')) {
    const QByteArray p = par.trimmed();
    const qsizetype igual = p.indexOf('=');
    // Splitting at the first "=" keeps later ones in the value. The first cookie of that name
    // wins; if there is none, the empty result can't equal the secret, whose length differs.
    if (igual > 0 && p.left(igual).trimmed() == nome.toUtf8()) return QString::fromUtf8(p.mid(igual + 1).trimmed());
  }
  return {};
}

// The request's path as decoded segments; a "\" separates like "/" (it does
// on Windows). None when a segment holds a NUL, which file APIs would cut.
std::optional<QStringList> segmentosDe(const QByteArray &alvo) {
  QByteArray caminho = alvo;
  const qsizetype consulta = caminho.indexOf('?');
  // The query is cut before decoding, so an encoded "?" stays part of a file name.
  if (consulta >= 0) caminho.truncate(consulta);
  QStringList r;
  for (const QByteArray &s : caminho.split('/')) {
    if (s.isEmpty()) continue;
    const QString decodificado = QUrl::fromPercentEncoding(s);
    if (decodificado.contains(QChar(0))) return std::nullopt;
    static const QRegularExpression separadores(QStringLiteral("[/\\\\]"));
    // Decoding may produce new separators, hence a second split: "a%2Fb" becomes two segments.
    // Segments of ".." pass through here and are resolved in _atender().
    for (const QString &parte : decodificado.split(separadores, Qt::SkipEmptyParts)) r << parte;
  }
  return r;
}

} // namespace

// One root's static server. A request is judged by its head: without the
// secret it gets its 404 and the connection ends, its body never read; a
// body goes no further than a small ceiling, since nothing here takes one.
// Each connection is answered on its own, one request at a time: a file
// goes out in chunks as the client reads it, so a client that stops reading
// holds only its own connection.
class ServidorPrevia::Estatico : public QObject {
public:
  // Canonical, because dentroDaRaiz() compares paths as text.
  QString raiz;
  QString segredo;
  QString nomeDoCookie;
  quint16 porta = 0;
  // Unsaved editor text by canonical file path; it takes precedence over what is on disk.
  std::map<QString, QString> conteudos;

  bool ouvir() {
    // Port 0 lets the system choose a free port, so `porta` has a meaning only after this
    // succeeds. Listening on the loopback address keeps other machines out.
    connect(&_tcp, &QTcpServer::newConnection, this, &Estatico::_aceitar);
    if (!_tcp.listen(QHostAddress::LocalHost, 0)) return false;
    porta = _tcp.serverPort();
    return true;
  }

  class Conexao;

private:
  void _aceitar();
  QTcpServer _tcp;
};

// One client's connection, a child of its server. _ler() gathers a request's head, _pedido()
// checks the secret and frames the body, _atender() picks the answer, and _continuar() feeds a
// file out as the socket drains. Ending goes through encerrar(), or through _depoisDaResposta()
// when queued bytes must still leave.
class ServidorPrevia::Estatico::Conexao : public QObject {
public:
  Conexao(Estatico *servidor, QTcpSocket *socket)
      : QObject(servidor), endereco(socket->peerAddress()), _e(*servidor), _s(socket) {
    // Taken over from the listening server, so the socket lives and dies with this object.
    _s->setParent(this);
    // What a client sends ahead of our reading waits in the kernel.
    _s->setReadBufferSize(64 * 1024);
    _prazo.setSingleShot(true);
    connect(&_prazo, &QTimer::timeout, this, &Conexao::encerrar);
    // Until the secret is shown this limit isn't restarted by incoming bytes, so sending a head
    // slowly doesn't prolong the connection.
    _prazo.start(ServidorPrevia::limiteDaAutenticacao);
    connect(_s, &QTcpSocket::readyRead, this, &Conexao::_ler);
    connect(_s, &QTcpSocket::bytesWritten, this, &Conexao::_escreveu);
    connect(_s, &QTcpSocket::disconnected, this, &Conexao::encerrar);
    // Bytes may have arrived before the signals were connected, and no further readyRead is
    // promised for them.
    _ler();
  }

  // No socket signal may reach this object once its members begin to go.
  ~Conexao() override { _s->disconnect(this); }

  const QHostAddress endereco;
  // A closed connection remains among the server's children until the event loop deletes it;
  // _aceitar() uses this flag to leave it out of its counts.
  bool encerrada = false;

  void encerrar() {
    if (encerrada) return;
    // The flag and the disconnect come before abort(), whose signal would otherwise lead back
    // here. Deletion is deferred because callers such as _continuar() and _ler() are still on the
    // stack and read members after this returns.
    encerrada = true;
    _arquivo.reset();
    _s->disconnect(this);
    _s->abort();
    deleteLater();
  }

private:
  void _ler() {
    // Reading stops while a file is going out, so a request sent ahead waits its turn;
    // _continuar() resumes the loop when the file is done.
    while (!encerrada && !_fechando && !_arquivo) {
      // The rest of the previous request's body must go first, or it would be parsed as the next
      // head.
      if (_descartar > 0) {
        const QByteArray fora = _s->read(std::min<qint64>(_descartar, 64 * 1024));
        if (fora.isEmpty()) return;
        _descartar -= fora.size();
        continue;
      }
      if (_bruto.size() <= kTetoDaCabeca) {
        // One byte more than the ceiling is enough to tell a head that is too long from one that
        // just fits.
        const QByteArray lido = _s->read(kTetoDaCabeca + 1 - _bruto.size());
        if (!lido.isEmpty() && _autorizada) _prazo.start(ServidorPrevia::limiteDoSilencio);
        _bruto += lido;
      }
      // Blank lines between requests are tolerated.
      while (_bruto.startsWith("\r\n")) _bruto.remove(0, 2);
      const qsizetype fim = _bruto.indexOf("\r\n\r\n");
      if (fim < 0) {
        if (_bruto.size() > kTetoDaCabeca) return _responder(431, {}, {}, false, true);
        // The head is incomplete and nothing is buffered: the next readyRead continues from
        // `_bruto`. With bytes still waiting, the loop reads on.
        if (_s->bytesAvailable() == 0) return;
        continue;
      }
      const QByteArray cabeca = _bruto.left(fim);
      // What remains may be the start of the body or the next request.
      _bruto.remove(0, fim + 4);
      _pedido(cabeca);
    }
  }

  void _pedido(const QByteArray &bruto) {
    const std::optional<CabecaDoPedido> c = lerCabecaDoPedido(bruto);
    if (!c) return _responder(400, {}, {}, false, true);
    const std::optional<QStringList> segmentos = segmentosDe(c->alvo);
    // A path that can't be decoded has no segments to compare, so such a request can be recognised
    // by its cookie alone and then gets 404 in _atender().
    const bool peloEndereco = segmentos && !segmentos->isEmpty() && _segredoIgual(segmentos->first(), _e.segredo);
    const bool peloCookie = _segredoIgual(valorDoCookie(*c, _e.nomeDoCookie), _e.segredo);
    // Without the secret nothing tells the page apart from no page at all,
    // and nothing more of this connection is read.
    if (!peloEndereco && !peloCookie) return _responder(404, {}, {}, false, true);
    // From here on the silence limit applies, restarted by whatever is read or written.
    _autorizada = true;
    _prazo.start(ServidorPrevia::limiteDoSilencio);
    const QByteArray conexao = c->campos.value("connection").toLower();
    // HTTP/1.0 closes unless the client asks to keep the connection; later 1.x versions stay open
    // unless it asks to close.
    _fecharDepois = c->versao == "HTTP/1.0" ? !conexao.contains("keep-alive") : conexao.contains("close");
    // Chunked bodies aren't parsed, so the place where the next request begins would be unknown:
    // the connection ends.
    if (c->campos.contains("transfer-encoding")) return _responder(411, {}, {}, true, true);
    qint64 corpo = 0;
    if (c->campos.contains("content-length")) {
      bool ok = false;
      corpo = c->campos.value("content-length").toLongLong(&ok);
      // Two content-length fields arrive joined, as "5, 5", which isn't a number and is refused
      // here too.
      if (!ok || corpo < 0) return _responder(400, {}, {}, true, true);
    }
    if (corpo > kTetoDoCorpo) return _responder(413, {}, {}, true, true);
    // With a length of 100 and 30 bytes already in `_bruto`, those 30 are dropped now and
    // `_descartar` makes _ler() skip the other 70.
    const qint64 aqui = std::min<qint64>(corpo, _bruto.size());
    _bruto.remove(0, aqui);
    _descartar = corpo - aqui;
    try {
      _atender(*c, segmentos, peloEndereco);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("previa"), QStringLiteral("falha ao responder: ") + QString::fromUtf8(e.what()));
      // Once a file has begun, its head is already out, and a second answer would land inside its
      // body.
      if (!_arquivo && !_fechando) _responder(500, {}, {}, true, true);
    }
  }

  void _atender(const CabecaDoPedido &c, const std::optional<QStringList> &segmentos, bool peloEndereco) {
    if (!segmentos) return _responder(404);
    if (c.metodo != "GET") return _responder(405);
    QStringList partes = *segmentos;
    // "/<secret>/css/a.css" and, with the cookie, "/css/a.css" lead to the same file. That is what
    // lets root-relative links in a page work.
    if (peloEndereco) partes.removeFirst();
    const QString raiz = _e.raiz;
    const QString relativo = partes.isEmpty() ? QStringLiteral("index.html") : partes.join(u'/');
    QString candidato = QDir::cleanPath(raiz + QLatin1Char('/') + relativo);
    // cleanPath() has resolved ".." in the text alone; links on disk are dealt with by the second
    // check, on the canonical path.
    if (!dentroDaRaiz(raiz, candidato)) return _responder(403);
    // Asked of the requested name and again of the canonical one below, so a link with a harmless
    // name doesn't reach a refused file. The answer is the same as for a file that doesn't exist.
    if (regras_do_mapa::caminhoSecreto(relativo)) return _responder(404);
    if (QFileInfo(candidato).isDir()) candidato += QStringLiteral("/index.html");
    const QFileInfo arquivo(candidato);
    // A missing file has no canonical path, so its cleaned one is kept for the lookup below.
    if (arquivo.exists()) {
      candidato = arquivo.canonicalFilePath();
      if (!dentroDaRaiz(raiz, candidato)) return _responder(403);
      if (regras_do_mapa::caminhoSecreto(relativoA(raiz, candidato))) return _responder(404);
    }
    const QByteArray tipo = _mime(candidato);
    // Looked up before the existence check, so unsaved text can still be shown after its file is
    // gone from disk.
    if (const auto t = _e.conteudos.find(candidato); t != _e.conteudos.end())
      return _responder(200, tipo, t->second.toUtf8());
    if (!arquivo.exists() || !QFileInfo(candidato).isFile()) return _responder(404);
    auto f = std::make_unique<QFile>(candidato);
    if (!f->open(QIODevice::ReadOnly)) return _responder(404);
    // The head announces the size as it is now; the contents follow in _continuar(). An empty file
    // is at its end at once and finishes there.
    _s->write(_cabeca(200, tipo, f->size(), true));
    _arquivo = std::move(f);
    _continuar();
  }

  QByteArray _cabeca(int status, const QByteArray &tipo, qint64 tamanho, bool comCookie) const {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + razaoDe(status) + "\r\n";
    if (!tipo.isEmpty()) h += "content-type: " + tipo + "\r\n";
    h += "content-length: " + QByteArray::number(tamanho) + "\r\n";
    // This header carries the secret itself, so answers sent before the secret has been proven
    // pass false. HttpOnly keeps page scripts from reading it, and SameSite=Strict keeps the
    // browser from sending it with requests that come from other sites.
    if (comCookie)
      h += "set-cookie: " + _e.nomeDoCookie.toUtf8() + '=' + _e.segredo.toUtf8() + "; Path=/; HttpOnly; SameSite=Strict\r\n";
    if (_fecharDepois) h += "connection: close\r\n";
    return h + "\r\n";
  }

  void _responder(int status, const QByteArray &tipo = {}, const QByteArray &corpo = {}, bool comCookie = true,
                  bool fechar = false) {
    // Set before _cabeca() runs, since that is where the "connection: close" line is decided.
    if (fechar) _fecharDepois = true;
    _s->write(_cabeca(status, tipo, corpo.size(), comCookie) + corpo);
    _depoisDaResposta();
  }

  void _depoisDaResposta() {
    if (!_fecharDepois) return;
    _fechando = true;
    // Unlike abort(), this lets queued bytes leave first. The disconnected signal then runs
    // encerrar(), and `_fechando` keeps _ler() from taking another request meanwhile.
    _s->disconnectFromHost();
  }

  void _escreveu() {
    if (encerrada) return;
    // Progress in writing counts as activity: a slow download goes on, while a client that stops
    // reading runs into the limit. An answer to an unrecognised client doesn't extend its time.
    if (_autorizada) _prazo.start(ServidorPrevia::limiteDoSilencio);
    if (_arquivo) _continuar();
  }

  // A few chunks ahead of what the client has read.
  void _continuar() {
    constexpr qint64 kAdiante = 256 * 1024;
    // A chunk of 64 KiB is added while less than 256 KiB is queued, so under 320 KiB wait in
    // memory whatever the file's size. Each bytesWritten signal tops the queue up again.
    while (_arquivo && _s->bytesToWrite() < kAdiante && !_arquivo->atEnd()) {
      const QByteArray pedaco = _arquivo->read(64 * 1024);
      if (pedaco.isEmpty()) {
        // The file shrank or failed under us: the promised length cannot
        // be kept, so the connection ends.
        return encerrar();
      }
      _s->write(pedaco);
    }
    // Contents remain: the next bytesWritten signal brings control back here.
    if (!_arquivo || !_arquivo->atEnd()) return;
    _arquivo.reset();
    _depoisDaResposta();
    // The next request may already be waiting.
    if (!_fechando) QMetaObject::invokeMethod(this, &Conexao::_ler, Qt::QueuedConnection);
  }

  Estatico &_e;
  QTcpSocket *_s;
  QTimer _prazo;
  // Bytes read from the socket and not yet consumed.
  QByteArray _bruto;
  // Bytes of the current request's body still to be thrown away.
  qint64 _descartar = 0;
  bool _autorizada = false;
  // The current answer is to be the last; `_fechando` says that closing has actually begun.
  bool _fecharDepois = false;
  bool _fechando = false;
  // Set exactly while a file is being sent, and so also the sign that reading is paused.
  std::unique_ptr<QFile> _arquivo;
};

void ServidorPrevia::Estatico::_aceitar() {
  while (QTcpSocket *s = _tcp.nextPendingConnection()) {
    int noTotal = 0, doEndereco = 0;
    const QHostAddress de = s->peerAddress();
    // The children are counted afresh for each arrival, so there is no counter to keep in step
    // with connections that end on their own.
    for (const Conexao *c : findChildren<Conexao *>(Qt::FindDirectChildrenOnly)) {
      if (c->encerrada) continue;
      ++noTotal;
      if (c->endereco == de) ++doEndereco;
    }
    // Over a limit the socket is dropped without an answer and without a Conexao being made for
    // it.
    if (noTotal >= kConexoesNoTotal || doEndereco >= kConexoesPorEndereco) {
      s->abort();
      s->deleteLater();
      continue;
    }
    new Conexao(this, s);
  }
}

// One PHP server: its child process, the port it listens on, the secret its router expects and the
// router's temporary file. Shared pointers hold it, so a coroutine can keep using an entry that
// has meanwhile left the map.
struct ServidorPrevia::Php {
  quint16 porta = 0;
  ProcessoFilho processo;
  QString segredo;
  QString roteador;
};

ServidorPrevia::ServidorPrevia(QObject *parent) : QObject(parent) {}
ServidorPrevia::~ServidorPrevia() = default;

// Created on first use and not deleted, so its destructor doesn't run at exit; cleaning up is left
// to encerrar().
ServidorPrevia &ServidorPrevia::instance() {
  static ServidorPrevia *s = new ServidorPrevia;
  return *s;
}

// Six 32-bit words from the system's generator: 24 bytes, written as 48 hexadecimal digits that
// need no escaping in an address or a cookie.
QString ServidorPrevia::_novoSegredo() {
  quint32 palavras[6];
  QRandomGenerator::system()->fillRange(palavras);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(palavras), sizeof(palavras)).toHex());
}

// Browsers share cookies between the ports of one host, so the port in the name keeps two previews
// from overwriting each other's secret.
QString ServidorPrevia::_nomeCookie(quint16 porta) { return QStringLiteral("vexora_preview_") + QString::number(porta); }

bool ServidorPrevia::_segredoIgual(const QString &a, const QString &b) {
  if (a.size() != b.size()) return false;
  // Differences are collected over the full length instead of returning at the first, so the time
  // taken doesn't tell how many characters matched.
  char16_t diferenca = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diferenca |= a.at(i).unicode() ^ b.at(i).unicode();
  return diferenca == 0;
}

QByteArray ServidorPrevia::_mime(const QString &caminho) {
  const QString nome = QFileInfo(caminho).fileName().toLower();
  const qsizetype ponto = nome.lastIndexOf(u'.');
  // The last dot decides, and the extension keeps it: "app.min.js" gives ".js". A name without a
  // dot, or an unlisted extension, is sent as plain bytes.
  const QString ext = ponto < 0 ? QString() : nome.mid(ponto);
  static const std::map<QString, QByteArray> tipos = {
      {QStringLiteral(".html"), "text/html; charset=utf-8"},
      {QStringLiteral(".htm"), "text/html; charset=utf-8"},
      {QStringLiteral(".xhtml"), "text/html; charset=utf-8"},
      {QStringLiteral(".css"), "text/css; charset=utf-8"},
      {QStringLiteral(".js"), "text/javascript; charset=utf-8"},
      {QStringLiteral(".mjs"), "text/javascript; charset=utf-8"},
      {QStringLiteral(".json"), "application/json; charset=utf-8"},
      {QStringLiteral(".svg"), "image/svg+xml"},
      {QStringLiteral(".png"), "image/png"},
      {QStringLiteral(".jpg"), "image/jpeg"},
      {QStringLiteral(".jpeg"), "image/jpeg"},
      {QStringLiteral(".gif"), "image/gif"},
      {QStringLiteral(".webp"), "image/webp"},
      {QStringLiteral(".ico"), "image/x-icon"},
      {QStringLiteral(".wasm"), "application/wasm"},
  };
  const auto t = tipos.find(ext);
  return t == tipos.end() ? QByteArray("application/octet-stream") : t->second;
}

ServidorPrevia::Estatico &ServidorPrevia::_servidorEstatico(const QString &raiz) {
  // One server per root: opening another file keeps the port and secret, so addresses already
  // handed out go on working.
  if (const auto s = _estaticos.find(raiz); s != _estaticos.end()) return *s->second;
  auto s = std::make_unique<Estatico>();
  // Nothing has entered the map yet, so a failure leaves no half-made server behind.
  if (!s->ouvir()) throw std::runtime_error("não consegui abrir a porta local da prévia");
  s->raiz = raiz;
  s->segredo = _novoSegredo();
  // The port is known only after ouvir(). Connections are delivered by the event loop, which can't
  // run before these fields are filled in.
  s->nomeDoCookie = _nomeCookie(s->porta);
  Estatico &r = *s;
  // The pointer moves but the object stays where it is, so `r` remains valid.
  _estaticos[raiz] = std::move(s);
  return r;
}

QCoro::Task<ResultadoServidorPrevia> ServidorPrevia::abrir(QString arquivo, QString raiz,
                                                           std::optional<QString> conteudoAtual) {
  const QFileInfo pasta(QDir::cleanPath(QFileInfo(raiz).absoluteFilePath()));
  if (!pasta.isDir()) throw FalhaServidorPrevia(QStringLiteral("raiz_inexistente"));
  const QString raizReal = pasta.canonicalFilePath();
  const QFileInfo alvo(QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath()));
  if (!alvo.isFile()) throw FalhaServidorPrevia(QStringLiteral("arquivo_inexistente"));
  const QString arquivoReal = alvo.canonicalFilePath();
  // Both paths are canonical here, so a link inside the project that points outside it is refused.
  if (!dentroDaRaiz(raizReal, arquivoReal)) throw FalhaServidorPrevia(QStringLiteral("arquivo_fora_do_projeto"));
  const QString relativo = relativoA(raizReal, arquivoReal);
  const QString ext = alvo.suffix().toLower();
  if (ext == u"php" || ext == u"phtml") {
    // PHP executes the file from disk, so it would run something other than the unsaved text.
    if (conteudoAtual) throw FalhaServidorPrevia(QStringLiteral("php_nao_salvo"));
    const std::shared_ptr<Php> php = co_await _servidorPhp(raizReal);
    co_return ResultadoServidorPrevia{enderecoDe(php->porta, php->segredo, relativo)};
  }
  Estatico &s = _servidorEstatico(raizReal);
  // Opening without text removes an earlier override, and the file on disk shows again.
  if (conteudoAtual) s.conteudos[arquivoReal] = *conteudoAtual;
  else s.conteudos.erase(arquivoReal);
  co_return ResultadoServidorPrevia{enderecoDe(s.porta, s.segredo, relativo)};
}

QCoro::Task<std::shared_ptr<ServidorPrevia::Php>> ServidorPrevia::_servidorPhp(QString raiz) {
  // Callers that ask for the same root during a start wait for that start. Nothing suspends
  // between this test and the entry made below, so two callers can't both begin one.
  if (_phpIniciando.count(raiz)) {
    const QFuture<std::shared_ptr<Php>> pendente = _phpIniciando[raiz].futuro;
    co_return co_await pendente;
  }
  QPromise<std::shared_ptr<Php>> promessa;
  const QFuture<std::shared_ptr<Php>> futuro = promessa.future();
  promessa.start();
  // Tells this start from a later one for the same root: encerrar() may clear the map meanwhile,
  // and the old start must not erase the new entry.
  const quint64 numero = ++_inicios;
  _phpIniciando[raiz] = Iniciando{numero, futuro};
  QPointer<ServidorPrevia> eu(this);
  std::exception_ptr erro;
  std::shared_ptr<Php> php;
  try {
    php = co_await _criarOuReusarServidorPhp(raiz);
    promessa.addResult(php);
  } catch (...) {
    erro = std::current_exception();
    // Passed to those waiting on the future; this caller gets the same error from the rethrow
    // below, after the promise is finished and the entry removed.
    promessa.setException(erro);
  }
  promessa.finish();
  if (eu) {
    const auto p = _phpIniciando.find(raiz);
    if (p != _phpIniciando.end() && p->second.numero == numero) _phpIniciando.erase(p);
  }
  if (erro) std::rethrow_exception(erro);
  co_return php;
}

// Tells whether something accepts a connection on the port within 250 ms. It doesn't check that
// the listener is PHP.
QCoro::Task<bool> ServidorPrevia::_portaAtiva(quint16 porta) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, porta);
  EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 250);
  const bool ok = co_await conectou;
  s.abort();
  co_return ok;
}

// Accepts an entry whose process or router was never set or is already gone, since failed starts
// come here too.
void ServidorPrevia::_pararPhp(Php &php) {
  if (php.processo) php.processo->terminate();
  php.processo.reset();
  if (!php.roteador.isEmpty()) QFile::remove(php.roteador);
}

QCoro::Task<std::shared_ptr<ServidorPrevia::Php>> ServidorPrevia::_criarOuReusarServidorPhp(QString raiz) {
  QPointer<ServidorPrevia> eu(this);
  if (_php.count(raiz)) {
    // Held by value because the map entry may disappear during the wait.
    const std::shared_ptr<Php> antigo = _php[raiz];
    const bool ativa = co_await _portaAtiva(antigo->porta);
    if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
    if (ativa) co_return antigo;
    _pararPhp(*antigo);
    // Another call may have replaced the entry meanwhile; just the dead one is removed.
    if (_php.count(raiz) && _php[raiz] == antigo) _php.erase(raiz);
  }
  std::optional<QString> programa;
  // When this function is set it replaces the built-in search altogether, even if it finds
  // nothing.
  if (localizarPhp) {
    programa = co_await localizarPhp();
  } else {
    programa = co_await _localizarPhp();
  }
  if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
  if (!programa) throw FalhaServidorPrevia(QStringLiteral("php_nao_instalado"));

  auto php = std::make_shared<Php>();
  php->segredo = _novoSegredo();
  php->roteador = _criarRoteadorPhp();
  {
    // Used just to have the system pick a free port; the listener closes at the end of this scope,
    // before PHP is started on the same port.
    QTcpServer escolha;
    if (!escolha.listen(QHostAddress::LocalHost, 0)) {
      QFile::remove(php->roteador);
      throw std::runtime_error(escolha.errorString().toStdString());
    }
    php->porta = escolha.serverPort();
  }
  php->processo.reset(new QProcess);
  QProcess &p = *php->processo;
  p.setProgram(*programa);
  // The address to listen on, the document root and the router script, which PHP runs for each
  // request.
  p.setArguments({QStringLiteral("-S"), QStringLiteral("127.0.0.1:") + QString::number(php->porta),
                  QStringLiteral("-t"), raiz, php->roteador});
  p.setWorkingDirectory(raiz);
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  // The router reads these three names with getenv(), so they must match the text in
  // textoDoRoteadorPhp(). The environment also keeps the secret off the command line, where
  // process lists would show it.
  ambiente.insert(QStringLiteral("VEXORA_PREVIEW_TOKEN"), php->segredo);
  ambiente.insert(QStringLiteral("VEXORA_PREVIEW_COOKIE"), _nomeCookie(php->porta));
  ambiente.insert(QStringLiteral("VEXORA_PREVIEW_ROOT"), raiz);
  p.setProcessEnvironment(ambiente);
  // Nobody reads the child's output, and without this QProcess would collect it in memory.
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  prepararFilhoPreso(p);
  p.start();
  // Still not running straight after start() means the launch failed at once; later failures show
  // up in the polling loop.
  if (p.state() == QProcess::NotRunning) {
    const QString erro = p.errorString();
    _pararPhp(*php);
    throw std::runtime_error(erro.toStdString());
  }
  prenderFilho(p);
  // Registered before it answers, so encerrar() and _processosPhp() already see the process.
  _php[raiz] = php;
  // Up to 30 attempts of at most 250 ms, with pauses of 100 ms between them: about 10.5 seconds at
  // worst, nearer 3 when connections are refused at once.
  for (int tentativa = 0; tentativa < 30; ++tentativa) {
    const bool ativa = co_await _portaAtiva(php->porta);
    if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
    if (ativa) co_return php;
    // The process ended by itself or was taken away during the wait, so further attempts are
    // pointless.
    if (!php->processo || php->processo->state() == QProcess::NotRunning) break;
    const std::function<void(QObject *, Espera::Chegou)> nada = [](QObject *, Espera::Chegou) {};
    Espera pausa(this, 100, nada);
    co_await pausa;
    if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
  }
  _pararPhp(*php);
  if (_php.count(raiz) && _php[raiz] == php) _php.erase(raiz);
  throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
}

QCoro::Task<void> ServidorPrevia::encerrar() {
  QPointer<ServidorPrevia> eu(this);
  std::vector<QFuture<std::shared_ptr<Php>>> pendentes;
  // Copied first, because each start erases its own map entry as it finishes, during the waits
  // below.
  for (const auto &[raiz, f] : _phpIniciando) pendentes.push_back(f.futuro);
  for (const QFuture<std::shared_ptr<Php>> &f : pendentes) {
    try {
      // Waiting comes before the maps are emptied: a process that is just starting ends up in
      // `_php` and is stopped with the others. A start that failed is reported to its own caller,
      // so its error is swallowed here.
      co_await f;
    } catch (...) {
    }
  }
  if (!eu) co_return;
  _phpIniciando.clear();
  std::map<QString, std::unique_ptr<Estatico>> estaticos;
  estaticos.swap(_estaticos);
  // Destroying the static servers also destroys their connections, which are their children.
  estaticos.clear();
  std::map<QString, std::shared_ptr<Php>> php;
  // The entries move to a local map because the waits below suspend: a new preview may add to
  // `_php` without disturbing this loop, and no member is used from here on.
  php.swap(_php);
  for (auto &[raiz, s] : php) {
    if (!s->processo) continue;
    QProcess *p = s->processo.get();
    p->terminate();
    // Two seconds to end in its own way, then two more after being killed. The processes are ended
    // one after another, so the times add up.
    bool terminou = co_await processoTerminado(p, 2000);
    if (!terminou) {
      p->kill();
      terminou = co_await processoTerminado(p, 2000);
    }
    if (!terminou) console::escrever(QStringLiteral("previa"), QStringLiteral("o PHP da prévia não terminou"));
    s->processo.reset();
  }
  // Last of all, since PHP reads the router again for each request it serves.
  for (auto &[raiz, s] : php) QFile::remove(s->roteador);
}

QList<qint64> ServidorPrevia::_processosPhp() const {
  QList<qint64> r;
  // Entries whose process has already ended are left out.
  for (const auto &[raiz, s] : _php)
    if (s->processo && s->processo->state() != QProcess::NotRunning) r << s->processo->processId();
  return r;
}

QStringList ServidorPrevia::_roteadores() const {
  QStringList r;
  for (const auto &[raiz, s] : _php) r << s->roteador;
  return r;
}

// Writes the router under a random name and returns its path; the caller owns the file and must
// delete it.
QString ServidorPrevia::_criarRoteadorPhp() {
  const QString pasta = Pastas::atuais().temporaria.isEmpty() ? QDir::tempPath() : Pastas::atuais().temporaria;
  const QString caminho = QDir(pasta).filePath(QStringLiteral("vexora-preview-") + _novoSegredo() + QStringLiteral(".php"));
  QFile f(caminho);
  // A new file only this user can read: the shared temporary folder is
  // everyone's, and a file someone placed there first must not be used.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw std::runtime_error(f.errorString().toStdString());
  const QByteArray texto = textoDoRoteadorPhp().toUtf8();
  // A short write must not leave half a router behind. The flush pushes out QFile's own buffer, so
  // an error shows here and not at closing.
  if (f.write(texto) != texto.size() || !f.flush()) {
    const QString erro = f.errorString();
    f.close();
    QFile::remove(caminho);
    throw std::runtime_error(erro.toStdString());
  }
  return caminho;
}

// The PHP counterpart of Conexao: the secret as prefix or cookie, containment in the root, refused
// names checked on both the requested and the resolved path, and a table of content types. A rule
// changed on one side has to be changed here as well. A folder gets 404, with no search for an
// index page.
QString ServidorPrevia::textoDoRoteadorPhp() {
  // vexora_rota() returns null when it has answered by itself, with a 404 or a static file, and a
  // path when a script must run. The script is required at the top level, not inside the function,
  // so its variables are global as in a normal request. The closing "return true" tells the
  // built-in server not to serve the address on its own.
  return QString::fromUtf8(R"php(<?php
// Router of the Vexora preview: every request of PHP's built-in server
// passes here. Only the secret opens it, nothing outside the project root
// is served, and the project's secrets never are.
function vexora_segredo($relativo) {
  foreach (preg_split('#[/\\\\]+#', $relativo, -1, PREG_SPLIT_NO_EMPTY) as $parte) {
    $n = strtolower($parte);
    if ($n === '.git' || $n === '.vexora' || $n === '.env' || strncmp($n, '.env.', 5) === 0 ||
        $n === 'credentials' || strncmp($n, 'credentials.', 12) === 0 || strpos($n, 'secret') !== false ||
        $n === 'id_rsa' || $n === 'id_ed25519') {
      return true;
    }
  }
  $nome = strtolower(basename(str_replace('\\', '/', $relativo)));
  $ponto = strrpos($nome, '.');
  return $ponto !== false && $ponto > 0 &&
      in_array(substr($nome, $ponto), ['.pem', '.key', '.p12', '.pfx', '.keystore', '.jks'], true);
}

function vexora_rota() {
  $token = (string) getenv('VEXORA_PREVIEW_TOKEN');
  $cookie = (string) getenv('VEXORA_PREVIEW_COOKIE');
  $raiz = realpath((string) getenv('VEXORA_PREVIEW_ROOT'));
  $caminho = parse_url(isset($_SERVER['REQUEST_URI']) ? $_SERVER['REQUEST_URI'] : '/', PHP_URL_PATH);
  $caminho = is_string($caminho) ? rawurldecode($caminho) : '/';
  $prefixo = '/' . $token;
  $comPrefixo = $token !== '' && ($caminho === $prefixo || strncmp($caminho, $prefixo . '/', strlen($prefixo) + 1) === 0);
  $recebido = isset($_COOKIE[$cookie]) && is_string($_COOKIE[$cookie]) ? $_COOKIE[$cookie] : '';
  $autorizado = $comPrefixo || ($token !== '' && hash_equals($token, $recebido));
  if (!$autorizado || $raiz === false) {
    http_response_code(404);
    return null;
  }
  setcookie($cookie, $token, ['path' => '/', 'httponly' => true, 'samesite' => 'Strict']);
  if ($comPrefixo) {
    $caminho = substr($caminho, strlen($prefixo));
    if ($caminho === '' || $caminho === false) $caminho = '/';
  }
  $s = DIRECTORY_SEPARATOR;
  $relativo = ltrim(str_replace(['/', '\\'], $s, $caminho), $s);
  if (strpos($relativo, "\0") !== false || vexora_segredo($relativo)) {
    http_response_code(404);
    return null;
  }
  $candidato = realpath($raiz . $s . $relativo);
  $igual = function ($a, $b) use ($s) {
    return $s === '\\' ? strtolower($a) === strtolower($b) : $a === $b;
  };
  $prefixoDaRaiz = rtrim($raiz, $s) . $s;
  $dentro = $candidato !== false && ($igual($candidato, $raiz) ||
      $igual(substr($candidato, 0, strlen($prefixoDaRaiz)), $prefixoDaRaiz));
  if (!$dentro || !is_file($candidato) || vexora_segredo(substr($candidato, strlen($raiz)))) {
    http_response_code(404);
    return null;
  }
  $extensao = strtolower(pathinfo($candidato, PATHINFO_EXTENSION));
  if ($extensao === 'php' || $extensao === 'phtml') {
    $_SERVER['SCRIPT_FILENAME'] = $candidato;
    $_SERVER['SCRIPT_NAME'] = $caminho;
    $_SERVER['PHP_SELF'] = $caminho;
    chdir(dirname($candidato));
    return $candidato;
  }
  $tipos = ['css' => 'text/css; charset=utf-8', 'js' => 'text/javascript; charset=utf-8',
      'mjs' => 'text/javascript; charset=utf-8', 'html' => 'text/html; charset=utf-8',
      'htm' => 'text/html; charset=utf-8', 'json' => 'application/json; charset=utf-8',
      'svg' => 'image/svg+xml', 'png' => 'image/png', 'jpg' => 'image/jpeg', 'jpeg' => 'image/jpeg',
      'gif' => 'image/gif', 'webp' => 'image/webp', 'ico' => 'image/x-icon', 'wasm' => 'application/wasm'];
  header('Content-Type: ' . (isset($tipos[$extensao]) ? $tipos[$extensao] : 'application/octet-stream'));
  header('Content-Length: ' . filesize($candidato));
  readfile($candidato);
  return null;
}

$vexora_script = vexora_rota();
if ($vexora_script !== null) {
  unset($vexora_script);
  require $_SERVER['SCRIPT_FILENAME'];
}
return true;
)php");
}
