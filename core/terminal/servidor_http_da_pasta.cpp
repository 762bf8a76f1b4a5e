/*
 * Accepts connections, cuts the bytes of each sealed channel into HTTP requests and writes the
 * answers back. A connection goes from head to body to being answered, then back to the head when
 * it is kept alive or to its end when it is not. The decision is split in two callbacks:
 * `_avaliar` sees the head alone and sets the body's ceiling, `_atender` gets the whole request
 * and a handle that may outlive the connection. Connections are children of the server, so that
 * child list serves both the limits in `_cabe` and the sweep in `fechar`.
 */
#include "core/terminal/servidor_http_da_pasta.h"

#include <QTcpSocket>
#include <QUrl>

int ServidorHttpDaPasta::esperaMaximaMs = 30000;
int ServidorHttpDaPasta::prazoDaAutenticacaoMs = 5000;
int ServidorHttpDaPasta::tetoPorEndereco = 16;
int ServidorHttpDaPasta::tetoDeConexoes = 64;

namespace {

constexpr qint64 kPedacoDoArquivo = 256 * 1024;
// Reading stops once this much waits to be sent, so a download holds about 1 MiB plus one 256 KiB
// piece in memory, whatever the file's size.
constexpr qint64 kAdianteNoSocket = 1024 * 1024;

QByteArray razao(int status) {
  switch (status) {
  case 100: return "Continue";
  case 200: return "OK";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 409: return "Conflict";
  case 411: return "Length Required";
  case 413: return "Payload Too Large";
  case 431: return "Request Header Fields Too Large";
  case 500: return "Internal Server Error";
  case 501: return "Not Implemented";
  case 503: return "Service Unavailable";
  default: return "Status";
  }
}

} // namespace

// ------------------------------------------------------------------ answer

void RespostaHttpDaPasta::responder(int status, const QByteArray &tipo, const QByteArray &corpo) {
  if (_c) _c->_responder(status, tipo, corpo);
}

void RespostaHttpDaPasta::responderJson(const QByteArray &json) {
  responder(200, QByteArrayLiteral("application/json; charset=utf-8"), json);
}

void RespostaHttpDaPasta::responderArquivo(std::unique_ptr<QFile> arquivo) {
  // With the connection gone the file is not handed on: the parameter closes it on return.
  if (_c) _c->_responderArquivo(std::move(arquivo));
}

// ------------------------------------------------------------------ server

ServidorHttpDaPasta::ServidorHttpDaPasta(Avaliar avaliar, Atender atender, QObject *parent)
    : QObject(parent), _avaliar(std::move(avaliar)), _atender(std::move(atender)) {
  connect(&_tcp, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *s = _tcp.nextPendingConnection()) {
      if (_cabe(s->peerAddress())) {
        // Parented to the server, it counts in `_cabe` at once, even for the next socket of this
        // same loop.
        new ConexaoHttpDaPasta(this, s);
        continue;
      }
      s->abort();
      s->deleteLater();
    }
  });
  // Out of descriptors the listening socket stays readable and every accept
  // fails at once: pause instead of spinning.
  connect(&_tcp, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
    _tcp.pauseAccepting();
    QTimer::singleShot(1000, this, [this] {
      // The server may have been closed during that second; only a listening one is resumed.
      if (_tcp.isListening()) _tcp.resumeAccepting();
    });
  });
}

// Counts the connection objects that still exist, so one that is closing keeps its place until the
// event loop deletes it.
bool ServidorHttpDaPasta::_cabe(const QHostAddress &endereco) const {
  const QList<ConexaoHttpDaPasta *> abertas = findChildren<ConexaoHttpDaPasta *>(Qt::FindDirectChildrenOnly);
  if (abertas.size() >= tetoDeConexoes) return false;
  const auto mesmo = [&endereco](const ConexaoHttpDaPasta *c) {
    // Tolerant, so an IPv4 address and its IPv6-mapped form count as one.
    return c->endereco().isEqual(endereco, QHostAddress::TolerantConversion);
  };
  return std::count_if(abertas.begin(), abertas.end(), mesmo) < tetoPorEndereco;
}

ServidorHttpDaPasta::~ServidorHttpDaPasta() { fechar(); }

bool ServidorHttpDaPasta::ouvir(const QHostAddress &endereco, quint16 porta, QString *erro) {
  if (_tcp.listen(endereco, porta)) return true;
  if (erro) *erro = _tcp.errorString();
  return false;
}

void ServidorHttpDaPasta::fechar() {
  _tcp.close();
  // `encerrar` only schedules the deletion, so no object vanishes while the list is walked.
  for (ConexaoHttpDaPasta *c : findChildren<ConexaoHttpDaPasta *>(Qt::FindDirectChildrenOnly)) c->encerrar();
}

// -------------------------------------------------------------- connection

ConexaoHttpDaPasta::ConexaoHttpDaPasta(ServidorHttpDaPasta *servidor, QTcpSocket *socket)
    : QObject(servidor), _servidor(servidor), _s(new CanalDaPasta(socket, servidor->porteiro, this)),
      _endereco(socket->peerAddress()) {
  // Whoever holds a connection without the key or the code holds it
  // briefly.
  connect(_s, &CanalDaPasta::abriu, this, [this] { _autenticada = true; });
  _prazo.setSingleShot(true);
  connect(&_prazo, &QTimer::timeout, this, [this] {
    // The timer is not stopped when the channel opens; the flag makes its late firing harmless.
    if (!_autenticada) encerrar();
  });
  _prazo.start(ServidorHttpDaPasta::prazoDaAutenticacaoMs);
  _silencio.setSingleShot(true);
  connect(&_silencio, &QTimer::timeout, this, &ConexaoHttpDaPasta::encerrar);
  connect(_s, &CanalDaPasta::chegou, this, &ConexaoHttpDaPasta::_ler);
  connect(_s, &CanalDaPasta::enviou, this, [this] {
    // Bytes leaving count as life only while a file streams: a slow download lasts as long as the
    // client keeps taking it.
    if (_arquivo) {
      _silencio.start(ServidorHttpDaPasta::esperaMaximaMs);
      _alimentarArquivo();
    }
  });
  connect(_s, &CanalDaPasta::caiu, this, [this] {
    _fase = Fase::fim;
    deleteLater();
  });
  _silencio.start(ServidorHttpDaPasta::esperaMaximaMs);
  // Bytes may have come before the signals were connected.
  _ler();
}

ConexaoHttpDaPasta::~ConexaoHttpDaPasta() = default;

// Can be called again at no cost. The signals are cut before the abort so that `caiu` does not
// come back here, and the deletion is deferred because callers are often this object's own
// methods.
void ConexaoHttpDaPasta::encerrar() {
  if (_fase == Fase::fim) return;
  _fase = Fase::fim;
  _prazo.stop();
  _arquivo.reset();
  _s->disconnect(this);
  _s->abortar();
  deleteLater();
}

// Does nothing while a request is being answered: whatever the client sends ahead stays in the
// buffers until `_terminouResposta` asks for another read.
void ConexaoHttpDaPasta::_ler() {
  while (_fase == Fase::cabeca || _fase == Fase::corpo) {
    if (_s->disponivel() > 0) {
      _silencio.start(ServidorHttpDaPasta::esperaMaximaMs);
      // Each pass is bounded: at most 17 KiB while a head is awaited, that plus the missing bytes
      // while a body is.
      _bruto += _s->ler(ServidorHttpDaPasta::kTetoDaCabeca + 1024 + std::max<qint64>(0, _faltaDoCorpo));
    }
    if (_fase == Fase::cabeca) {
      if (_lerCabeca()) continue;
      if (_fase == Fase::cabeca && _s->disponivel() > 0) continue;
      return;
    }
    // Only the body's own bytes are taken: with 10 missing and 25 in the buffer, 15 stay for the
    // next request.
    const qint64 n = std::min<qint64>(_faltaDoCorpo, _bruto.size());
    if (n > 0) {
      _pedido.corpo += _bruto.left(n);
      _bruto.remove(0, n);
      _faltaDoCorpo -= n;
    }
    if (_faltaDoCorpo == 0) {
      _despachar();
      return;
    }
    if (_s->disponivel() == 0) return;
  }
}

// Parses the head when it is whole; false while more is needed or once the
// connection has been answered and is closing.
bool ConexaoHttpDaPasta::_lerCabeca() {
  // Blank lines between requests are tolerated.
  while (_bruto.startsWith("\r\n")) _bruto.remove(0, 2);
  const qsizetype fim = _bruto.indexOf("\r\n\r\n");
  if (fim < 0) {
    if (_bruto.size() > ServidorHttpDaPasta::kTetoDaCabeca) {
      _manter = false;
      // The phase must change before answering, because `_responder` ignores calls made in any
      // other phase.
      _fase = Fase::atendendo;
      _responder(431, {}, {});
    }
    return false;
  }
  // A pass may bring up to 17 KiB, so the end of the head can be found beyond the 16 KiB ceiling.
  if (fim > ServidorHttpDaPasta::kTetoDaCabeca) {
    _manter = false;
    _fase = Fase::atendendo;
    _responder(431, {}, {});
    return false;
  }
  const QByteArray cabeca = _bruto.left(fim);
  _bruto.remove(0, fim + 4);
  _pedido = PedidoHttpDaPasta();
  _pedido.pareadoPorCodigo = _s->pareadoPorCodigo();
  _fase = Fase::atendendo;
  const QList<QByteArray> linhas = cabeca.split('\n');
  const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
  auto malformado = [this] {
    _manter = false;
    _responder(400, {}, {});
    return false;
  };
  if (primeira.size() != 3 || !primeira[2].startsWith("HTTP/1.") || !primeira[1].startsWith('/')) return malformado();
  _pedido.metodo = primeira[0];
  _manter = primeira[2] != "HTTP/1.0";
  const QByteArray alvo = primeira[1];
  const qsizetype q = alvo.indexOf('?');
  // Decoded after the query is cut off, so an escaped question mark stays in the path:
  // "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1".
  _pedido.caminho = QUrl::fromPercentEncoding(q < 0 ? alvo : alvo.left(q));
  if (q >= 0) _pedido.consulta = QUrlQuery(QString::fromUtf8(alvo.mid(q + 1)));
  std::optional<qint64> tamanho;
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const QByteArray linha = linhas[i].trimmed();
    if (linha.isEmpty()) continue;
    const qsizetype dois = linha.indexOf(':');
    if (dois <= 0) return malformado();
    const QByteArray nome = linha.left(dois).trimmed().toLower();
    const QByteArray valor = linha.mid(dois + 1).trimmed();
    if (nome == "content-length") {
      bool ok = false;
      const qint64 n = valor.toLongLong(&ok);
      // The same size repeated passes, two different ones do not: the size decides where the next
      // request begins.
      if (!ok || n < 0 || valor.startsWith('+') || (tamanho && *tamanho != n)) return malformado();
      tamanho = n;
    }
    _pedido.cabecalhos.insert(nome, valor);
  }
  const QByteArray conexao = _pedido.cabecalho("connection").toLower();
  if (conexao.contains("close")) _manter = false;
  else if (conexao.contains("keep-alive")) _manter = true;
  // Chunked bodies are not read. Their end is then unknown, so the connection cannot be reused.
  if (_pedido.cabecalhos.contains("transfer-encoding")) {
    _manter = false;
    _responder(411, {}, {});
    return false;
  }
  const AvaliacaoDoPedido a = _servidor->_avaliar(_pedido);
  const qint64 n = tamanho.value_or(0);
  if (a.recusa || n > a.tetoDoCorpo) {
    // A body left unread cannot be skipped: the connection ends with it.
    if (n > 0) _manter = false;
    // The refusal's own status wins; 413 is left for a body that is merely too large. A refused
    // request without a body keeps its connection.
    _responder(a.recusa.value_or(413), {}, {});
    return false;
  }
  if (n > 0 && _pedido.cabecalho("expect").toLower() == "100-continue") _s->escrever("HTTP/1.1 100 Continue\r\n\r\n");
  // The body grows as it arrives: an announced size costs nothing.
  _faltaDoCorpo = n;
  _fase = Fase::corpo;
  return true;
}

void ConexaoHttpDaPasta::_despachar() {
  _fase = Fase::atendendo;
  // The handler may take its time: silence is not counted again until an answer is under way.
  _silencio.stop();
  PedidoHttpDaPasta pedido = std::move(_pedido);
  _pedido = PedidoHttpDaPasta();
  _servidor->_atender(std::move(pedido), RespostaHttpDaPasta(QPointer<ConexaoHttpDaPasta>(this)));
}

void ConexaoHttpDaPasta::_escrever(int status, const QByteArray &tipo, const QByteArray &corpo, qint64 tamanho) {
  QByteArray cabeca = "HTTP/1.1 " + QByteArray::number(status) + ' ' + razao(status) + "\r\n";
  if (!tipo.isEmpty()) cabeca += "Content-Type: " + tipo + "\r\n";
  cabeca += "Content-Length: " + QByteArray::number(tamanho) + "\r\n";
  cabeca += _manter ? QByteArrayLiteral("Connection: keep-alive\r\n\r\n") : QByteArrayLiteral("Connection: close\r\n\r\n");
  _s->escrever(cabeca + corpo);
}

void ConexaoHttpDaPasta::_responder(int status, const QByteArray &tipo, const QByteArray &corpo) {
  // Drops a second answer, also while a file is still streaming, when the phase has not changed
  // yet.
  if (_fase != Fase::atendendo || _arquivo) return;
  _escrever(status, tipo, corpo, corpo.size());
  _terminouResposta();
}

void ConexaoHttpDaPasta::_responderArquivo(std::unique_ptr<QFile> arquivo) {
  if (_fase != Fase::atendendo || _arquivo) return;
  // Fixed here because it is announced in Content-Length: bytes added to the file later are not
  // sent.
  _faltaDoArquivo = arquivo->size();
  _escrever(200, QByteArrayLiteral("application/octet-stream"), {}, _faltaDoArquivo);
  _arquivo = std::move(arquivo);
  _silencio.start(ServidorHttpDaPasta::esperaMaximaMs);
  _alimentarArquivo();
}

// Runs once from `_responderArquivo` and again at each `enviou`. An empty file skips the loop and
// ends the answer at once.
void ConexaoHttpDaPasta::_alimentarArquivo() {
  while (_arquivo && _faltaDoArquivo > 0 && _s->porEnviar() < kAdianteNoSocket) {
    const QByteArray pedaco = _arquivo->read(std::min(kPedacoDoArquivo, _faltaDoArquivo));
    if (pedaco.isEmpty()) {
      // The file shrank under us: the client sees a short body, never a
      // wrong one.
      encerrar();
      return;
    }
    _faltaDoArquivo -= pedaco.size();
    _s->escrever(pedaco);
  }
  if (_arquivo && _faltaDoArquivo == 0) {
    _arquivo.reset();
    _terminouResposta();
  }
}

void ConexaoHttpDaPasta::_terminouResposta() {
  if (!_manter) {
    // The object stays until the channel reports `caiu`, which deletes it.
    _fase = Fase::fim;
    _silencio.stop();
    _s->fecharDepoisDeEnviar();
    return;
  }
  _fase = Fase::cabeca;
  _silencio.start(ServidorHttpDaPasta::esperaMaximaMs);
  // A request already waiting in the buffers is read now: no signal comes
  // for it.
  QMetaObject::invokeMethod(this, &ConexaoHttpDaPasta::_ler, Qt::QueuedConnection);
}
