/*
 * Plays a model hub over two loopback TLS servers: one answers searches, metadata and redirects,
 * the other the file bytes. _aceitar wraps each socket in a Conexao, _tratar gathers the request
 * head and routes it by origin, and the reply goes out whole through _enviar or in pieces through
 * _servirBytes and _continuar. A download fault is chosen at the redirect and, when it concerns
 * the body, travels to the second server in the query of the new address. Everything runs on
 * signals and timers, so an event loop must be running.
 */
#include "tools/huggingface/huggingface_falso.h"

#include <QFile>
#include <QTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

using JsonFalso = nlohmann::ordered_json;

namespace {

// Mixes 64 bits with steps that can each be undone (an add, xor-shifts, odd multipliers), so two
// different inputs never give the same output. bytes relies on it to compute any block of a file
// from its index alone.
quint64 misturar(quint64 x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string u8(const QString &s) { return s.toStdString(); }

QByteArray frase(int status) {
  switch (status) {
  case 200: return "OK";
  case 206: return "Partial Content";
  case 302: return "Found";
  case 401: return "Unauthorized";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 416: return "Range Not Satisfiable";
  default: return "Error";
  }
}

} // namespace

struct HuggingFaceFalso::Conexao {
  QSslSocket *socket = nullptr;
  QString origem;
  QByteArray entrada;
  bool respondida = false;
  // The body being streamed.
  const Arquivo *arquivo = nullptr;
  // Absolute offsets in the file: pos is the next byte to send, fim one past the last. The file
  // pointer above goes into repositorios or lancamentos, so those lists must stay unchanged while
  // a body streams.
  qint64 pos = 0, fim = 0;
  QByteArray extra;      // sent after the file's bytes
  qint64 trocarEm = -1;  // absolute offset of a flipped byte
  qint64 pararApos = -1; // body bytes sent before a cut or a pause
  bool cortar = false;
  bool parado = false;
  qint64 enviados = 0;
  // Under a rate: what this tenth of a second may still send, and whether
  // the next tenth is already waited for.
  qint64 cota = -1;
  bool aguardando = false;
};

// Hashes in 4 MiB pieces, so a very large seeded file is never held whole. The digest is kept in
// _sha after the first call, so later changes to tamanho, semente or noDisco don't alter it.
QString HuggingFaceFalso::Arquivo::sha256() const {
  if (!_sha.isEmpty()) return _sha;
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (qint64 p = 0; p < tamanho; p += 4 << 20) {
    const QByteArray b = bytes(p, std::min(tamanho, p + (4 << 20)));
    EVP_DigestUpdate(ctx, b.constData(), size_t(b.size()));
  }
  unsigned char md[32];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx, md, &n);
  EVP_MD_CTX_free(ctx);
  _sha = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(n)).toHex());
  return _sha;
}

// Builds seeded content from 8-byte blocks, each computed from the seed and the block's index, so
// any range matches what a full read gives at the same offsets. For de=10 and ate=20, block 1
// gives its bytes 2 to 7 (offsets 10 to 15) and block 2 its bytes 0 to 3 (offsets 16 to 19). A
// file on disk that can't be opened gives no bytes.
QByteArray HuggingFaceFalso::Arquivo::bytes(qint64 de, qint64 ate) const {
  if (ate <= de) return {};
  if (!noDisco.isEmpty()) {
    QFile f(noDisco);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(de)) return {};
    return f.read(ate - de);
  }
  QByteArray b(ate - de, Qt::Uninitialized);
  qint64 i = de;
  char *saida = b.data();
  while (i < ate) {
    const quint64 bloco = misturar(semente * 0x100000001B3ull ^ quint64(i / 8));
    const int dentro = int(i % 8);
    const int n = int(std::min<qint64>(8 - dentro, ate - i));
    for (int k = 0; k < n; ++k) saida[i - de + k] = char((bloco >> (8 * (dentro + k))) & 0xFF);
    i += n;
  }
  return b;
}

HuggingFaceFalso::HuggingFaceFalso(QObject *parent) : QObject(parent) {}
HuggingFaceFalso::~HuggingFaceFalso() {
  for (const auto &c : _conexoes)
    if (c->socket) c->socket->abort();
}

// Port 0 takes any free port, so site() and arquivos() give a usable address only after this
// returns true.
bool HuggingFaceFalso::ouvir(const QSslCertificate &certificado, const QSslKey &chave, quint16 portaDoSite,
                             quint16 portaDosArquivos) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificado);
  tls.setPrivateKey(chave);
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  _site = std::make_unique<QSslServer>();
  _arquivos = std::make_unique<QSslServer>();
  _site->setSslConfiguration(tls);
  _arquivos->setSslConfiguration(tls);
  connect(_site.get(), &QTcpServer::pendingConnectionAvailable, this,
          [this] { _aceitar(_site.get(), QStringLiteral("site")); });
  connect(_arquivos.get(), &QTcpServer::pendingConnectionAvailable, this,
          [this] { _aceitar(_arquivos.get(), QStringLiteral("arquivos")); });
  return _site->listen(QHostAddress::LocalHost, portaDoSite) &&
         _arquivos->listen(QHostAddress::LocalHost, portaDosArquivos);
}

static QUrl origemDe(const QTcpServer *s) {
  QUrl u;
  u.setScheme(QStringLiteral("https"));
  u.setHost(QStringLiteral("127.0.0.1"));
  u.setPort(s ? s->serverPort() : 0);
  return u;
}

QUrl HuggingFaceFalso::site() const { return origemDe(_site.get()); }
QUrl HuggingFaceFalso::arquivos() const { return origemDe(_arquivos.get()); }

void HuggingFaceFalso::_aceitar(QSslServer *servidor, const QString &origem) {
  while (QTcpSocket *s = servidor->nextPendingConnection()) {
    auto c = std::make_shared<Conexao>();
    c->socket = qobject_cast<QSslSocket *>(s);
    c->origem = origem;
    _conexoes.append(c);
    // The handlers hold a weak reference and _conexoes the lasting one, so taking the Conexao off
    // that list on disconnect ends it, and a late signal finds that lock() fails.
    std::weak_ptr<Conexao> fraca = c;
    connect(s, &QIODevice::readyRead, this, [this, fraca] {
      if (auto c = fraca.lock()) _tratar(c);
    });
    // Uses the encrypted count because _continuar also holds back on bytes TLS has encrypted but
    // not yet sent; this signal tells it there is room again.
    connect(c->socket, &QSslSocket::encryptedBytesWritten, this, [this, fraca] {
      if (auto c = fraca.lock()) _continuar(c);
    });
    connect(s, &QAbstractSocket::disconnected, this, [this, fraca] {
      if (auto c = fraca.lock()) {
        _conexoes.removeAll(c);
        c->socket->deleteLater();
      }
    });
    // Request bytes may have arrived before readyRead was connected, and no new signal would come
    // for them.
    if (s->bytesAvailable() > 0) _tratar(c);
  }
}

const HuggingFaceFalso::Repositorio *HuggingFaceFalso::_repo(const QString &id) const {
  for (const Repositorio &r : repositorios)
    if (r.id == id) return &r;
  return nullptr;
}

// The head may come in several pieces, so it is gathered in entrada until the blank line shows up.
// "GET /api/models?search=x HTTP/1.1" gives the target "/api/models?search=x". The Pedido must be
// appended before routing, because _servirBytes reads the Range header from the last one recorded.
void HuggingFaceFalso::_tratar(std::shared_ptr<Conexao> c) {
  if (c->respondida) {
    c->socket->readAll();
    return;
  }
  c->entrada += c->socket->readAll();
  const qsizetype fimDaCabeca = c->entrada.indexOf("\r\n\r\n");
  if (fimDaCabeca < 0) return;
  c->respondida = true;
  const QList<QByteArray> linhas = c->entrada.left(fimDaCabeca).split('\n');
  const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
  Pedido p;
  p.origem = c->origem;
  p.alvo = QString::fromLatin1(primeira.value(1));
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const qsizetype dois = linhas[i].indexOf(':');
    if (dois > 0) p.cabecalhos.insert(linhas[i].left(dois).trimmed().toLower(), linhas[i].mid(dois + 1).trimmed());
  }
  pedidos.append(p);
  Q_EMIT pedido(p.origem, p.alvo);
  const QUrl url = QUrl::fromEncoded(primeira.value(1));
  if (c->origem == u"site")
    _responderSite(c, url);
  else
    _responderArquivos(c, url);
}

void HuggingFaceFalso::_enviar(std::shared_ptr<Conexao> c, int status, const QByteArray &tipo, const QByteArray &corpo,
                               const QList<QPair<QByteArray, QByteArray>> &extras) {
  QByteArray cabeca = "HTTP/1.1 " + QByteArray::number(status) + ' ' + frase(status) + "\r\n";
  if (!tipo.isEmpty()) cabeca += "Content-Type: " + tipo + "\r\n";
  for (const auto &[n, v] : extras) cabeca += n + ": " + v + "\r\n";
  cabeca += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n";
  c->socket->write(cabeca + corpo);
  c->socket->disconnectFromHost();
}

// Lists each folder once, just before the first file under it: "a/b/c.gguf" gives "a", "a/b" and
// then the file. tamanhoNaArvore replaces the size in both places, while semTamanhoNaArvore drops
// only the outer one. Publishing the digest reads or generates the whole file the first time.
QByteArray HuggingFaceFalso::arvore(const Repositorio &r) const {
  JsonFalso a = JsonFalso::array();
  QStringList pastas;
  for (const Arquivo &f : r.arquivos) {
    const QStringList partes = f.caminho.split(u'/');
    for (qsizetype i = 1; i < partes.size(); ++i) {
      const QString pasta = partes.mid(0, i).join(u'/');
      if (pastas.contains(pasta)) continue;
      pastas << pasta;
      a.push_back({{"type", "directory"}, {"oid", std::string(40, 'd')}, {"size", 0}, {"path", u8(pasta)}});
    }
    JsonFalso e = {{"type", "file"}, {"oid", std::string(40, 'a')}};
    const qint64 t = f.tamanhoNaArvore.value_or(f.tamanho);
    if (!f.semTamanhoNaArvore) e["size"] = t;
    e["path"] = u8(f.caminho);
    if (!f.semLfs) e["lfs"] = {{"oid", u8(f.sha256())}, {"size", t}, {"pointerSize", 135}};
    a.push_back(e);
  }
  return QByteArray::fromStdString(a.dump());
}

void HuggingFaceFalso::_responderSite(std::shared_ptr<Conexao> c, const QUrl &url) {
  const QString caminho = url.path(QUrl::FullyDecoded);
  const QUrlQuery q(url);
  const QByteArray json = "application/json; charset=utf-8";
  if (caminho == u"/api/models") {
    if (buscaCrua) return _enviar(c, 200, json, *buscaCrua);
    const QString busca = q.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).toLower();
    const int limite =
        q.hasQueryItem(QStringLiteral("limit")) ? q.queryItemValue(QStringLiteral("limit")).toInt() : 1000;
    QList<const Repositorio *> achados;
    for (const Repositorio &r : repositorios)
      if (r.id.toLower().contains(busca)) achados << &r;
    std::stable_sort(achados.begin(), achados.end(), [](auto *a, auto *b) { return a->downloads > b->downloads; });
    JsonFalso a = JsonFalso::array();
    for (const Repositorio *r : achados.mid(0, limite)) {
      JsonFalso tags = JsonFalso::array({"gguf"});
      for (const QString &t : r->tags) tags.push_back(u8(t));
      a.push_back({{"_id", "0123456789abcdef01234567"},
                   {"id", u8(r->id)},
                   {"likes", 0},
                   {"trendingScore", 0},
                   {"private", false},
                   {"gated", JsonFalso::parse(r->gated.toStdString())},
                   {"lastModified", "2025-01-02T00:00:00.000Z"},
                   {"downloads", r->downloads},
                   {"tags", tags},
                   {"pipeline_tag", "text-generation"},
                   {"library_name", "gguf"},
                   {"createdAt", "2025-01-01T00:00:00.000Z"},
                   {"modelId", u8(r->id)}});
    }
    return _enviar(c, 200, json, QByteArray::fromStdString(a.dump()));
  }
  if (caminho.startsWith(u"/api/models/")) {
    QString resto = caminho.mid(12);
    const bool arvoreDe = resto.endsWith(u"/tree/main");
    if (arvoreDe) resto.chop(10);
    // The metadata of a revision ("/revision/HEAD"), as Hugging Face's own client asks.
    if (const qsizetype rev = resto.indexOf(QStringLiteral("/revision/")); rev > 0) resto.truncate(rev);
    const Repositorio *r = _repo(resto);
    if (!r) return _enviar(c, 404, json, R"({"error":"Repository not found"})");
    if (arvoreDe) return _enviar(c, 200, json, arvore(*r));
    JsonFalso m = {{"_id", "0123456789abcdef01234567"}, {"id", u8(r->id)}, {"private", false}};
    // gated is parsed as JSON, so false stays a boolean and "auto" in quotes becomes a string;
    // text that isn't valid JSON throws.
    m["gated"] = JsonFalso::parse(r->gated.toStdString());
    JsonFalso tags = JsonFalso::array({"gguf"});
    for (const QString &t : r->tags) tags.push_back(u8(t));
    m["tags"] = tags;
    JsonFalso card = JsonFalso::object();
    if (!r->licenca.isEmpty()) card["license"] = u8(r->licenca);
    if (!r->licencaLink.isEmpty()) card["license_link"] = u8(r->licencaLink);
    m["cardData"] = card;
    m["downloads"] = r->downloads;
    m["likes"] = 0;
    m["library_name"] = "gguf";
    m["createdAt"] = "2025-01-01T00:00:00.000Z";
    m["lastModified"] = "2025-01-02T00:00:00.000Z";
    m["sha"] = std::string(40, 'b');
    return _enviar(c, 200, json, QByteArray::fromStdString(m.dump()));
  }
  for (const Arquivo &l : lancamentos)
    if (l.caminho == caminho) return _servirBytes(c, &l, std::nullopt);
  // In "/org/m/resolve/main/sub/a.gguf" the mark is at 6, so id is "org/m" and nome, 14 characters
  // further on, "sub/a.gguf".
  const qsizetype marca = caminho.indexOf(QStringLiteral("/resolve/main/"));
  if (marca > 0) {
    const QString id = caminho.mid(1, marca - 1);
    const QString nome = caminho.mid(marca + 14);
    const Repositorio *r = _repo(id);
    const Arquivo *f = nullptr;
    if (r)
      for (const Arquivo &x : r->arquivos)
        if (x.caminho == nome) f = &x;
    if (!f) return _enviar(c, 404, "text/plain", "Entry not found");
    // salto counts the hops of a redirect chain already under way. Such a request repeats the same
    // fault without taking another from the queue.
    const int salto = q.queryItemValue(QStringLiteral("salto")).toInt();
    std::optional<Falha> falha;
    if (salto > 0)
      falha = Falha::noveRedirecoes;
    else if (!falhas.empty()) {
      falha = falhas.front();
      falhas.pop_front();
    } else if (falhasPorRepositorio.contains(id)) {
      falha = falhasPorRepositorio.value(id);
    }
    QUrl destino = arquivos();
    destino.setPath(QStringLiteral("/bytes/") + id + u'/' + nome);
    if (falha) {
      // Status faults end here. Faults of the address change destino, and those of the body fall
      // to the default, which passes them on as a number: cortar becomes "f=2".
      switch (*falha) {
      case Falha::s401: return _enviar(c, 401, "text/plain", "Unauthorized");
      case Falha::s403: return _enviar(c, 403, "text/plain", "Access to model is restricted");
      case Falha::s404: return _enviar(c, 404, "text/plain", "Entry not found");
      case Falha::s500: return _enviar(c, 500, "text/plain", "Internal Error");
      case Falha::semLocation: return _enviar(c, 302, "text/plain", "Found");
      case Falha::paraHttp: destino.setScheme(QStringLiteral("http")); break;
      case Falha::paraFile: destino = QUrl(QStringLiteral("file:///etc/passwd")); break;
      case Falha::noveRedirecoes:
        // The first request is sent to salto=1 and the one with salto=8 to salto=9, nine redirects
        // back to this site; the request with salto=9 is then sent to the bytes.
        if (salto < 9) {
          destino = site();
          destino.setPath(caminho);
          destino.setQuery(QStringLiteral("salto=") + QString::number(salto + 1));
        }
        break;
      default: destino.setQuery(QStringLiteral("f=") + QString::number(int(*falha))); break;
      }
    }
    return _enviar(c, 302, "text/plain", "Found", {{"Location", destino.toEncoded()}});
  }
  _enviar(c, 404, "text/plain", "Not Found");
}

void HuggingFaceFalso::_responderArquivos(std::shared_ptr<Conexao> c, const QUrl &url) {
  const QString caminho = url.path(QUrl::FullyDecoded);
  if (!caminho.startsWith(u"/bytes/")) return _enviar(c, 404, "text/plain", "Not Found");
  const QString resto = caminho.mid(7);
  const QStringList partes = resto.split(u'/');
  // The first two segments are the repository id, so ids must have the form "owner/name"; the
  // rest, slashes included, is the file's path.
  const QString id = partes.mid(0, 2).join(u'/');
  const QString nome = partes.mid(2).join(u'/');
  const Repositorio *r = _repo(id);
  const Arquivo *f = nullptr;
  if (r)
    for (const Arquivo &x : r->arquivos)
      if (x.caminho == nome) f = &x;
  if (!f) return _enviar(c, 404, "text/plain", "Not Found");
  const QUrlQuery q(url);
  std::optional<Falha> falha;
  // Tested by presence, not value, because ignorarFaixa is number 0.
  if (q.hasQueryItem(QStringLiteral("f"))) falha = Falha(q.queryItemValue(QStringLiteral("f")).toInt());
  _servirBytes(c, f, falha);
}

void HuggingFaceFalso::_servirBytes(std::shared_ptr<Conexao> c, const Arquivo *f, std::optional<Falha> falha) {
  const Pedido &p = pedidos.last();
  qint64 de = 0;
  const QByteArray faixa = p.cabecalhos.value("range");
  // Only an open range counts: "bytes=100-" gives 100. A range with an end, or a start of 0, is
  // answered with 200 and the whole file.
  if (faixa.startsWith("bytes=") && faixa.endsWith('-')) de = faixa.mid(6, faixa.size() - 7).toLongLong();
  const qint64 t = f->tamanho;
  if (falha == Falha::r416 || (de > 0 && de >= t))
    return _enviar(c, 416, "text/plain", "", {{"Content-Range", "bytes */" + QByteArray::number(t)}});
  int status = de > 0 ? 206 : 200;
  if (falha == Falha::ignorarFaixa) {
    status = 200;
    de = 0;
  }
  QByteArray faixaDaResposta;
  if (status == 206)
    faixaDaResposta = "bytes " + QByteArray::number(de) + '-' + QByteArray::number(t - 1) + '/' + QByteArray::number(t);
  if (falha == Falha::faixaErrada) {
    de = 0;
    faixaDaResposta = "bytes 0-" + QByteArray::number(t - 1) + '/' + QByteArray::number(t);
    status = 206;
  }
  c->arquivo = f;
  c->pos = de;
  c->fim = t;
  // The announced length includes the surplus: with t=100 and de=40 it is 60 + 100 = 160, so the
  // client sees a complete body that is too long.
  if (falha == Falha::bytesDemais) c->extra = f->bytes(0, t);
  // An offset in the whole file, so a resumed download that starts past the middle doesn't meet
  // the flipped byte.
  if (falha == Falha::byteTrocado) c->trocarEm = t / 2;
  if (falha == Falha::cortar || falha == Falha::pausar) {
    c->pararApos = bytesAteOCorte;
    c->cortar = falha == Falha::cortar;
  }
  QByteArray cabeca = "HTTP/1.1 " + QByteArray::number(status) + ' ' + frase(status) +
                      "\r\nContent-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n";
  if (!faixaDaResposta.isEmpty()) cabeca += "Content-Range: " + faixaDaResposta + "\r\n";
  cabeca += "Content-Length: " + QByteArray::number(t - de + c->extra.size()) + "\r\nConnection: close\r\n\r\n";
  c->socket->write(cabeca);
  _continuar(c);
}

// Fills the socket up to about 1 MiB and returns; encryptedBytesWritten, the rate timer or soltar
// call it again. A null arquivo means there is nothing more to send, and later signals then do
// nothing.
void HuggingFaceFalso::_continuar(std::shared_ptr<Conexao> c) {
  if (!c->arquivo || c->parado) return;
  // What TLS already encrypted waits apart from the plain buffer: both count,
  // or a slow reader makes this process hold the whole file.
  while (c->socket->bytesToWrite() + c->socket->encryptedBytesToWrite() < (1 << 20)) {
    // Checked before the end of the file, so a stop exactly at the last byte still happens. A body
    // shorter than pararApos ends normally.
    if (c->pararApos >= 0 && c->enviados >= c->pararApos) {
      if (c->cortar) {
        // Closed before the announced length, once what was written went
        // out; not inside the socket's own signal.
        c->arquivo = nullptr;
        QPointer<QSslSocket> s = c->socket;
        QMetaObject::invokeMethod(
            this,
            [s] {
              if (s) s->disconnectFromHost();
            },
            Qt::QueuedConnection);
      } else {
        c->parado = true;
        Q_EMIT parou();
      }
      return;
    }
    if (c->pos >= c->fim) {
      if (!c->extra.isEmpty()) {
        c->socket->write(std::exchange(c->extra, QByteArray()));
        continue;
      }
      c->arquivo = nullptr;
      c->socket->disconnectFromHost();
      return;
    }
    qint64 n = std::min<qint64>(256 << 10, c->fim - c->pos);
    // Keeps a piece from passing the stopping point: with 1 MiB and no rate, four pieces of 256
    // KiB go out and the next pass stops.
    if (c->pararApos >= 0) n = std::min(n, c->pararApos - c->enviados);
    if (bytesPorSegundo > 0) {
      // At 1,000,000 bytes a second a tick allows 100,000; at least 1, or a rate below 10 would
      // never move.
      if (c->cota < 0) c->cota = std::max<qint64>(1, bytesPorSegundo / 10);
      if (c->cota == 0) {
        // Socket signals also arrive while the quota is spent. Without this flag each would start
        // its own timer, and every one of them would refill the quota.
        if (!c->aguardando) {
          c->aguardando = true;
          std::weak_ptr<Conexao> fraca = c;
          QTimer::singleShot(100, this, [this, fraca] {
            if (auto c = fraca.lock()) {
              c->aguardando = false;
              c->cota = -1;
              _continuar(c);
            }
          });
        }
        return;
      }
      n = std::min(n, c->cota);
      c->cota -= n;
    }
    QByteArray b = c->arquivo->bytes(c->pos, c->pos + n);
    if (c->trocarEm >= c->pos && c->trocarEm < c->pos + n)
      b[c->trocarEm - c->pos] = char(b[c->trocarEm - c->pos] ^ 0x01);
    c->socket->write(b);
    c->pos += n;
    c->enviados += n;
  }
}

void HuggingFaceFalso::soltar() {
  for (const auto &c : _conexoes)
    if (c->parado) {
      // Without a stopping point the rest goes out to the end; a connection that pauses later
      // needs another call.
      c->parado = false;
      c->pararApos = -1;
      _continuar(c);
    }
}
