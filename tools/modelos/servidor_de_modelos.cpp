/*
 * Plays scripted HTTP answers over TCP, so that a client can be tried against chosen statuses,
 * byte splits, delays and endless bodies. Every accepted socket gets a Conexao, which buffers
 * bytes until one request is whole, has the server name its route, record it and pick a script,
 * then plays that script in a coroutine. A connection answers one request at a time: what arrives
 * during an answer stays in the buffer until that answer ends. Sockets are children of the
 * listening server and own their Conexao, so deleting a socket ends both, and the coroutine has to
 * check after a wait that its object still exists.
 */
#include "tools/modelos/servidor_de_modelos.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <cstring>

namespace modelos {

namespace {

// A status outside the list still gets a well-formed status line: 418 goes out as "418 Status".
QByteArray frase(int status) {
  switch (status) {
  case 200: return "OK";
  case 201: return "Created";
  case 204: return "No Content";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 402: return "Payment Required";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 408: return "Request Timeout";
  case 413: return "Payload Too Large";
  case 422: return "Unprocessable Entity";
  case 429: return "Too Many Requests";
  case 500: return "Internal Server Error";
  case 502: return "Bad Gateway";
  case 503: return "Service Unavailable";
  case 504: return "Gateway Timeout";
  default: return "Status";
  }
}

Json erroOpenAi(const std::string &mensagem, const char *tipo, const char *codigo) {
  return {{"error",
           {{"message", mensagem}, {"type", tipo}, {"param", nullptr}, {"code", codigo}}}};
}

// Names the headers that responder() writes itself from the script's transfer mode. Copying them
// from a script as well would send two, possibly contradictory, descriptions of where the body
// ends.
bool ehFraming(const QByteArray &nome) {
  for (const char *n : {"content-length", "transfer-encoding", "connection"})
    if (nome.compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

} // namespace

// The result is empty both for an absent header and for one sent without a value; temCabecalho()
// tells the two apart.
QByteArray PedidoGravado::cabecalho(const QByteArray &nome) const {
  for (const auto &[n, v] : cabecalhos)
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool PedidoGravado::temCabecalho(const QByteArray &nome) const {
  for (const auto &[n, v] : cabecalhos)
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return true;
  return false;
}

Json PedidoGravado::json() const {
  // The last argument turns parse exceptions off; a body that does not parse comes back as a
  // discarded value, which the next line turns into null.
  Json j = Json::parse(corpo.begin(), corpo.end(), nullptr, false);
  return j.is_discarded() ? Json() : j;
}

// Whether the body's top-level object says "stream": true. Read by
// skipping over the body rather than decoding it: a request carries the
// whole conversation, and decoding it here made the stand-in's own work
// grow with the client's context on the machine that measures the client.
static bool pedeStream(const QByteArray &corpo) {
  const char *p = corpo.constData();
  const char *const fim = p + corpo.size();
  auto pularEspaco = [&](const char *q) {
    while (q < fim && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r')) ++q;
    return q;
  };
  // p stays on the opening brace, so the loop below counts it and the top-level keys are at nivel
  // 1.
  p = pularEspaco(p);
  if (p == fim || *p != '{') return false;
  int nivel = 0;
  for (; p < fim; ++p) {
    const char c = *p;
    if (c == '{' || c == '[') ++nivel;
    else if (c == '}' || c == ']') --nivel;
    else if (c == '"') {
      // Strings are stepped over whole, so braces inside a message text do not change nivel. A
      // backslash takes the byte after it along, which keeps an escaped quote from ending the
      // string.
      const char *inicio = ++p;
      while (p < fim && *p != '"') p += *p == '\\' ? 2 : 1;
      // A backslash as the last byte carries p one past fim, hence >= and not ==. An unterminated
      // string counts as no stream.
      if (p >= fim) return false;
      // In {"messages":[{"stream":true}]} the key sits at nivel 3 and is passed over; only a
      // six-byte match at nivel 1 goes on.
      if (nivel != 1 || p - inicio != 6 || std::memcmp(inicio, "stream", 6) != 0) continue;
      const char *q = pularEspaco(p + 1);
      // Without a colon the match was a value, as in {"model":"stream"}, and the scan continues.
      if (q == fim || *q != ':') continue;
      q = pularEspaco(q + 1);
      // The first top-level "stream" key decides, and a value other than true means no. The length
      // test keeps memcmp inside a body cut short.
      return fim - q >= 4 && std::memcmp(q, "true", 4) == 0;
    }
  }
  return false;
}

// One client connection: reads requests one after another (keep-alive) and
// plays each answer's script on the socket.
class Conexao : public QObject {
public:
  // The socket is the QObject parent, so this object needs no other owner and is destroyed with
  // it.
  Conexao(QTcpSocket *socket, ServidorDeModelos *servidor, int numero)
      : QObject(socket), _socket(socket), _servidor(servidor), _numero(numero) {
    // Turns off the system's merging of small writes, which could otherwise join fragments that
    // the script keeps apart.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this] {
      _buffer += _socket->readAll();
      if (!_respondendo) proximoPedido();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
      // Only an unfinished answer counts as given up. A client that closes between requests, or
      // halfway through sending one, is not counted.
      if (_respondendo) _servidor->desistiu(_rota);
      _respondendo = false;
      _socket->deleteLater();
    });
  }

private:
  // Parses one whole request from the buffer when it has arrived.
  void proximoPedido() {
    const qsizetype fimCabeca = _buffer.indexOf("\r\n\r\n");
    if (fimCabeca < 0) return;
    const QList<QByteArray> linhas = _buffer.left(fimCabeca).split('\n');
    // Lines are split at the line feed alone; trimmed() removes the carriage return left at the
    // end.
    const QList<QByteArray> partes = linhas.value(0).trimmed().split(' ');
    if (partes.size() < 3) {
      _socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      _socket->disconnectFromHost();
      return;
    }
    PedidoGravado p;
    p.metodo = partes[0];
    p.alvo = partes[1];
    // "/v1/models?limit=5" gives "/v1/models", so a query never affects the route.
    p.caminho = p.alvo.left(p.alvo.indexOf('?') < 0 ? p.alvo.size() : p.alvo.indexOf('?'));
    const bool http10 = partes[2] == "HTTP/1.0";
    for (qsizetype i = 1; i < linhas.size(); ++i) {
      const QByteArray l = linhas[i].trimmed();
      const qsizetype dp = l.indexOf(':');
      // Skips lines without a colon or with nothing before it.
      if (dp <= 0) continue;
      p.cabecalhos.append({l.left(dp).trimmed(), l.mid(dp + 1).trimmed()});
    }
    qsizetype inicioCorpo = fimCabeca + 4;
    // The same head is parsed again as the body trickles in; _continuou keeps the interim answer
    // from being sent each time.
    if (p.cabecalho("Expect").compare("100-continue", Qt::CaseInsensitive) == 0 && !_continuou) {
      _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
      _continuou = true;
    }
    qsizetype consumido = 0;
    if (p.cabecalho("Transfer-Encoding").toLower().contains("chunked")) {
      qsizetype pos = inicioCorpo;
      for (;;) {
        const qsizetype fimLinha = _buffer.indexOf("\r\n", pos);
        if (fimLinha < 0) return;
        bool ok = false;
        // The size is hexadecimal and anything after ';' is dropped: "1a;x=1" means 26 bytes.
        const qsizetype tam = _buffer.mid(pos, fimLinha - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok) {
          _socket->abort();
          return;
        }
        // With the usual ending "0\r\n\r\n" the second CRLF is found right at fimLinha + 2, and
        // consumido lands just after it.
        if (tam == 0) {
          const qsizetype fimTrailer = _buffer.indexOf("\r\n", fimLinha + 2);
          if (fimTrailer < 0) return;
          consumido = fimTrailer + 2;
          break;
        }
        // The two extra bytes are the CRLF that closes the chunk. Chunks already joined in p.corpo
        // are lost on this return and are collected again on the next attempt.
        if (_buffer.size() < fimLinha + 2 + tam + 2) return;
        p.corpo += _buffer.mid(fimLinha + 2, tam);
        pos = fimLinha + 2 + tam + 2;
      }
    } else {
      // A missing Content-Length converts to 0, so a GET is complete as soon as its head is.
      const qsizetype tam = p.cabecalho("Content-Length").trimmed().toLongLong();
      if (_buffer.size() < inicioCorpo + tam) return;
      p.corpo = _buffer.mid(inicioCorpo, tam);
      consumido = inicioCorpo + tam;
    }
    // Has to happen before the answer starts: responder() may call back into this method, which
    // expects the buffer to begin at the next request.
    _buffer.remove(0, consumido);
    _continuou = false;
    // HTTP/1.0 requests always end the connection; later ones do so only when the client asks for
    // it.
    _manter = !http10 && p.cabecalho("Connection").compare("close", Qt::CaseInsensitive) != 0;

    p.conexao = _numero;
    p.rota = _servidor->rotaDe(p.metodo, p.caminho);
    _rota = p.rota;
    // Recorded before the script is chosen, so a slot connected directly to pedidoRecebido can
    // still queue the script for this very request.
    _servidor->registrar(p);
    Roteiro r = _servidor->roteiroPara(p);
    // Set before responder() runs, because a script without waits may finish inside that call and
    // clear the flag. Set afterwards, it would stay true and block the connection's later
    // requests.
    _respondendo = true;
    responder(std::move(r));
  }

  // True when some of the socket's pending bytes went out within `ms`.
  static QCoro::Task<bool> esperarEscrita(QTcpSocket *s, int ms) {
    QTimer gatilho;
    gatilho.setSingleShot(true);
    bool andou = false;
    QObject::connect(s, &QIODevice::bytesWritten, &gatilho, [&] {
      andou = true;
      gatilho.start(0);
    });
    QObject::connect(s, &QAbstractSocket::disconnected, &gatilho, [&] { gatilho.start(0); });
    gatilho.start(ms);
    // The timer's own wait: QCoro's signal wait takes the timeout through a
    // queued call, which hands its slot a null QPrivateSignal.
    co_await gatilho;
    co_return andou;
  }

  QCoro::Task<> esperar(int ms) {
    // Rounds to the nearest millisecond: 260 ms at scale 0.01 becomes 3, while 40 ms becomes 0 and
    // does not suspend at all.
    const int efetivo = int(ms * _servidor->_escala + 0.5);
    if (efetivo > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(efetivo));
  }

  // True means the bytes were handed to the socket, not that the client has them. The flush pushes
  // each fragment out as its own write instead of leaving it to be joined with the next.
  bool escrever(const QByteArray &bytes) {
    if (_socket->state() != QAbstractSocket::ConnectedState) return false;
    _socket->write(bytes);
    _socket->flush();
    return true;
  }

  // The script is taken by value because the coroutine outlives its caller and reads it after
  // every wait.
  QCoro::Task<> responder(Roteiro r) {
    // Becomes null once the socket, and this object with it, is deleted. It must be tested after
    // each co_await before any member is touched.
    QPointer<Conexao> vivo(this);
    // _respondendo stays true, so further requests on this connection are not read and the
    // client's closing counts as giving up.
    if (r.atrasoCabecalhoMs < 0) co_return; // the head never comes; the client gives up
    co_await esperar(r.atrasoCabecalhoMs);
    if (!vivo) co_return;

    const bool fechar = r.transferencia == Transferencia::Fechar || !_manter;
    QByteArray cabeca = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + frase(r.status) + "\r\n";
    for (const auto &[n, v] : r.cabecalhos)
      if (!ehFraming(n)) cabeca += n + ": " + v + "\r\n";
    switch (r.transferencia) {
    case Transferencia::Chunked: cabeca += "Transfer-Encoding: chunked\r\n"; break;
    case Transferencia::Tamanho: cabeca += "Content-Length: " + QByteArray::number(r.corpo().size()) + "\r\n"; break;
    case Transferencia::Fechar: break;
    }
    cabeca += fechar ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!escrever(cabeca)) co_return;

    for (const Pedaco &p : r.pedacos) {
      co_await esperar(p.esperaMs);
      if (!vivo) co_return;
      // An empty fragment is only a wait. Sent as a chunk it would have size 0, which ends a
      // chunked body.
      if (p.bytes.isEmpty()) continue;
      // Each chunk is its size in hexadecimal, CRLF, the bytes, CRLF: 26 bytes go out under "1a".
      const QByteArray dados = r.transferencia == Transferencia::Chunked
                                   ? QByteArray::number(p.bytes.size(), 16) + "\r\n" + p.bytes + "\r\n"
                                   : p.bytes;
      if (!escrever(dados)) co_return;
    }
    if (r.repetir && !r.repetir->bytes.isEmpty()) {
      const QByteArray dados = r.transferencia == Transferencia::Chunked
                                   ? QByteArray::number(r.repetir->bytes.size(), 16) + "\r\n" + r.repetir->bytes + "\r\n"
                                   : r.repetir->bytes;
      for (qint64 n = 0; r.vezes < 0 || n < r.vezes; ++n) {
        // The stand-in holds at most a little ahead of the system's buffers.
        while (vivo && _socket->state() == QAbstractSocket::ConnectedState && _socket->bytesToWrite() > 256 * 1024) {
          co_await esperarEscrita(_socket, 300);
          if (!vivo) co_return;
        }
        if (!vivo || !escrever(dados)) co_return;
        // Counts the script's bytes, without the chunk framing around them.
        _servidor->_bytesRepetidos += r.repetir->bytes.size();
        // Other connections and timers of the test run meanwhile.
        if (n % 4 == 3) {
          co_await QCoro::sleepFor(std::chrono::milliseconds(0));
          if (!vivo) co_return;
        }
      }
    }
    if (r.pendurar) co_return; // body left open until the client closes

    if (r.transferencia == Transferencia::Chunked && !escrever("0\r\n\r\n")) co_return;
    // Cleared before disconnectFromHost(), whose disconnected signal would otherwise count a
    // finished answer as given up too.
    _respondendo = false;
    _servidor->concluida(_rota);
    if (fechar) {
      _socket->disconnectFromHost();
    } else if (!_buffer.isEmpty()) {
      proximoPedido();
    }
  }

  QTcpSocket *_socket;
  ServidorDeModelos *_servidor;
  int _numero;
  // Received bytes not yet consumed; the first one is always the start of a request.
  QByteArray _buffer;
  QString _rota;
  bool _respondendo = false;
  bool _manter = true;
  bool _continuou = false;
};

ServidorDeModelos::ServidorDeModelos(QObject *parent) : QObject(parent) {
  _modelos = Json::array({{{"id", "modelo-teste"},
                           {"object", "model"},
                           {"created", 1700000000},
                           {"owned_by", "vexora-standin"}}});
  connect(&_servidor, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *s = _servidor.nextPendingConnection()) new Conexao(s, this, ++_conexoes);
  });
}

// Stops while all members still exist; sockets destroyed later, along with _servidor, could signal
// into counters already gone.
ServidorDeModelos::~ServidorDeModelos() { parar(); }

bool ServidorDeModelos::iniciar(quint16 porta, const QHostAddress &endereco) {
  return _servidor.listen(endereco, porta);
}

void ServidorDeModelos::parar() {
  _servidor.close();
  // Sockets go first, without their signals, so no connection reports back
  // into a server being torn down.
  for (QTcpSocket *s : _servidor.findChildren<QTcpSocket *>()) {
    s->disconnect();
    s->abort();
    delete s;
  }
}

quint16 ServidorDeModelos::porta() const { return _servidor.serverPort(); }

QString ServidorDeModelos::url() const {
  return QStringLiteral("http://%1:%2").arg(_servidor.serverAddress().toString()).arg(porta());
}

QString ServidorDeModelos::urlV1() const { return url() + QStringLiteral("/v1"); }

// "api/openai/" is stored as "/api/openai", and "/" becomes the empty prefix, under which
// "/chat/completions" itself is a chat route.
void ServidorDeModelos::adicionarCaminhoBase(const QString &base) {
  QString b = base.trimmed();
  while (b.endsWith(u'/')) b.chop(1);
  if (!b.isEmpty() && !b.startsWith(u'/')) b.prepend(u'/');
  if (!_bases.contains(b)) _bases.append(b);
}

// The name is not checked: it must be one that rotaDe() returns, such as "chat" or "GET /x", or
// the script is never taken.
void ServidorDeModelos::enfileirar(const QString &rota, const Roteiro &r) { _filas[rota].enqueue(r); }

void ServidorDeModelos::definirPadrao(const QString &rota, const Roteiro &r) { _padroes[rota] = r; }

void ServidorDeModelos::definirModelos(const Json &dados) { _modelos = dados; }

// Bases are tried in the order they were added. A known path with another method matches nothing
// and gets the generic name, for example "DELETE /v1/models".
QString ServidorDeModelos::rotaDe(const QByteArray &metodo, const QByteArray &caminho) const {
  const QString c = QString::fromUtf8(caminho);
  for (const QString &b : _bases) {
    if (metodo == "POST" && c == b + QStringLiteral("/chat/completions")) return QStringLiteral("chat");
    if (metodo == "POST" && c == b + QStringLiteral("/messages")) return QStringLiteral("anthropic");
    if (metodo == "POST" && c == b + QStringLiteral("/responses")) return QStringLiteral("responses");
    if (metodo == "GET" && c == b + QStringLiteral("/models")) return QStringLiteral("modelos");
    if (metodo == "POST" && c.startsWith(b + QStringLiteral("/models/"))) {
      if (c.endsWith(QLatin1String(":streamGenerateContent"))) return QStringLiteral("gemini");
      if (c.endsWith(QLatin1String(":generateContent"))) return QStringLiteral("gemini_inteira");
    }
  }
  if (metodo == "GET" && c == u"/api/tags") return QStringLiteral("ollama_tags");
  if (metodo == "GET" && c == u"/health") return QStringLiteral("saude");
  if (metodo == "POST" && c == u"/qb/telemetry/coding") return QStringLiteral("telemetria");
  return QString::fromUtf8(metodo) + u' ' + c;
}

Roteiro ServidorDeModelos::padraoDe(const QString &rota, const QByteArray &metodo,
                                    const QByteArray &caminho) const {
  // A standing script comes before every built-in answer, the model list and health check
  // included. Model routes without one answer 500 in their own API's error shape, so a forgotten
  // script shows up as a failure.
  if (auto it = _padroes.find(rota); it != _padroes.end()) return *it;
  if (rota == u"chat" || rota == u"responses")
    return Roteiro::json(500, erroOpenAi("stand-in: no script queued for this request",
                                         "server_error", "no_script"));
  if (rota == u"anthropic")
    return Roteiro::json(500, {{"type", "error"},
                               {"error", {{"type", "api_error"}, {"message", "stand-in: no script queued"}}}});
  if (rota == u"gemini" || rota == u"gemini_inteira")
    return Roteiro::json(500, {{"error",
                                {{"code", 500}, {"message", "stand-in: no script queued"}, {"status", "INTERNAL"}}}});
  if (rota == u"modelos") return Roteiro::json(200, {{"object", "list"}, {"data", _modelos}});
  if (rota == u"ollama_tags") {
    Json lista = Json::array();
    for (const auto &m : _modelos) {
      // An entry that is not an object, or has no "id", is listed under an empty name.
      const std::string nome = m.is_object() ? m.value("id", std::string()) : std::string();
      lista.push_back({{"name", nome},
                       {"model", nome},
                       {"modified_at", "2024-05-01T12:00:00.000000000Z"},
                       {"size", 0},
                       {"digest", ""},
                       {"details", Json::object()}});
    }
    return Roteiro::json(200, {{"models", lista}});
  }
  if (rota == u"saude") return Roteiro::json(200, {{"status", "ok"}});
  if (rota == u"telemetria") return Roteiro::json(200, Json::object());
  return Roteiro::json(404, erroOpenAi("Unknown request URL: " + metodo.toStdString() + " " +
                                           caminho.toStdString() + ".",
                                       "invalid_request_error", "unknown_url"));
}

Roteiro ServidorDeModelos::roteiroPara(const PedidoGravado &pedido) {
  Roteiro r;
  auto fila = _filas.find(pedido.rota);
  std::optional<Roteiro> dinamico;
  // A queued script is used up by this request, and the callback is not consulted. A callback that
  // returns nothing passes the request on to the standing answer.
  if (fila != _filas.end() && !fila->isEmpty()) r = fila->dequeue();
  else if (_respondedor && (dinamico = _respondedor(pedido))) r = std::move(*dinamico);
  else r = padraoDe(pedido.rota, pedido.metodo, pedido.caminho);

  // A chat request that does not ask for a stream gets the whole answer, as
  // the vendor sends it; errors and non-event bodies go as they are.
  if (pedido.rota == u"chat" && r.sse && r.status < 400) {
    if (!pedeStream(pedido.corpo)) {
      const Json resposta = r.respostaInteira();
      // A new script replaces the streamed one: only the delay before the head is carried over,
      // while the script's headers, fragment waits and repetition are not. An error among the
      // events turns the status into 500.
      Roteiro inteiro = Roteiro::json(resposta.contains("error") ? 500 : 200, resposta);
      inteiro.atrasoCabecalhoMs = r.atrasoCabecalhoMs;
      inteiro.transferencia = Transferencia::Tamanho;
      return inteiro;
    }
  }
  return r;
}

void ServidorDeModelos::registrar(const PedidoGravado &p) {
  if (_guardar) _pedidos.append(p);
  Q_EMIT pedidoRecebido(p);
}

void ServidorDeModelos::concluida(const QString &rota) {
  ++_completas;
  Q_EMIT respostaCompleta(rota);
}

void ServidorDeModelos::desistiu(const QString &rota) {
  ++_desistencias;
  Q_EMIT clienteDesistiu(rota);
}

QString ServidorDeModelos::pastaDeFixtures() { return QStringLiteral(VEXORA_MODELOS_FIXTURES); }

// A name with a slash is taken as a path, unchanged. Otherwise "texto_simples" and
// "texto_simples.json" both lead to the same file in the fixtures folder.
Roteiro ServidorDeModelos::fixture(const QString &nome) {
  if (nome.contains(u'/')) return Roteiro::deArquivo(nome);
  return Roteiro::deArquivo(pastaDeFixtures() + u'/' + nome +
                            (nome.endsWith(u".json") ? QString() : QStringLiteral(".json")));
}

} // namespace modelos
