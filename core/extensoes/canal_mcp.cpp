/*
 * Speaks JSON-RPC 2.0 with MCP servers, over a child process's pipes or over one HTTP POST per
 * message. Both channels open through the same handshake, which stores the server's capabilities
 * and protocol version, and then send the initialized notification. In the process channel a table
 * keyed by request id joins the two directions: a request files a handle there, the output reader
 * cuts lines and decodes them in order, and the matching answer completes the handle and wakes the
 * caller. The HTTP channel needs no table, since each exchange reads its own answer under one
 * deadline. Closing a channel fails whatever is still waiting on it.
 */
#include "core/extensoes/canal_mcp.h"

#include "core/extensoes/arvore_mcp.h"
#include "core/projetos/falhas.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/espera_de_processo.h"
#include "data/base/texto.h"

#include "llm/http.h"
#include "llm/llm_transport.h"

#include <QFutureWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

// The first outcome wins: an answer that comes after a cancel changes nothing and emits nothing.
// `feito` and the message are set before the signal, so a slot already sees the finished reply.
void RespostaMcp::completar(Json m) {
  if (feito) return;
  feito = true;
  mensagem = std::move(m);
  Q_EMIT concluida();
}

void RespostaMcp::falhar(const QString &motivo) {
  if (feito) return;
  feito = true;
  falha = motivo;
  Q_EMIT concluida();
}

Json paramsInitialize(const QString &versao) {
  Json p = Json::object();
  p["protocolVersion"] = json::u8(versao);
  p["capabilities"] = Json::object();
  p["clientInfo"] = Json{{"name", "VexoraZade"}, {"version", "1.0"}};
  return p;
}

// Finds either word anywhere in the text, in upper or lower case: "Unsupported protocol version"
// leads to a second attempt, while "connection refused" does not.
bool recusouVersao(const QString &texto) {
  static const QRegularExpression re(QStringLiteral("protocol|version"), QRegularExpression::CaseInsensitiveOption);
  return re.match(texto).hasMatch();
}

// For {"error":{"code":-32601,"message":"x"}} it throws "x"; an error object without a message is
// thrown whole, as text. A missing or null "result" becomes an empty object, so callers can look
// up keys without a null check.
Json resultadoDe(const Json &resposta) {
  if (resposta.is_object() && resposta.contains("error") && resposta["error"].is_object()) {
    const Json &e = resposta["error"];
    if (e.contains("message") && !e["message"].is_null())
      throw Falha(e["message"].is_string() ? json::qs(e["message"].get<std::string>()) : json::qtexto(e["message"]));
    throw Falha(json::qtexto(e));
  }
  if (!resposta.is_object() || !resposta.contains("result") || resposta["result"].is_null()) return Json::object();
  return resposta["result"];
}

// Absent or null capabilities count as none, but another non-object value throws and so fails the
// handshake. Without a protocolVersion the stored version is empty, which also keeps the HTTP
// version header from being sent.
void CanalMcp::_guardarAperto(const Json &r) {
  if (r.contains("capabilities") && !r["capabilities"].is_null()) {
    if (!r["capabilities"].is_object())
      throw Falha(QStringLiteral("O servidor MCP anunciou capacidades que não são um objeto."));
    capacidades = r["capabilities"];
  } else {
    capacidades = Json::object();
  }
  versaoProtocolo = r.contains("protocolVersion") && !r["protocolVersion"].is_null()
                        ? (r["protocolVersion"].is_string() ? json::qs(r["protocolVersion"].get<std::string>())
                                                            : json::qtexto(r["protocolVersion"]))
                        : QString();
}

QCoro::Task<Json> CanalMcp::_aperto() {
  Json r;
  // C++ forbids co_await inside a catch handler, so the handler only records the refusal and the
  // second attempt runs after it. Failures that do not mention the version are rethrown, and a
  // failure of the second attempt reaches the caller.
  bool recusou = false;
  try {
    r = co_await chamar(QStringLiteral("initialize"), paramsInitialize());
  } catch (const std::exception &e) {
    if (!recusouVersao(QString::fromUtf8(e.what()))) throw;
    recusou = true;
  }
  if (recusou) {
    // Lets the HTTP channel drop a session id picked up from the refused attempt, so the second
    // initialize starts without one.
    _antesDaSegundaTentativa();
    Json segunda = co_await chamar(QStringLiteral("initialize"), paramsInitialize(kVersaoMcpAntiga));
    r = std::move(segunda);
  }
  _guardarAperto(r);
  co_return r;
}

// The last reference may go away inside a callback such as `aoCair`, while a method of the channel
// is still on the stack; deleteLater lets that method return first.
std::shared_ptr<CanalMcp> canalPara(const ServidorMcp &s) {
  CanalMcp *c = s.local() ? static_cast<CanalMcp *>(new CanalProcesso(s)) : new CanalHttp(s);
  return std::shared_ptr<CanalMcp>(c, [](CanalMcp *x) { x->deleteLater(); });
}

namespace {
// Waits for a reply at most `segundos`; true when it came.
QCoro::Task<bool> esperar(std::shared_ptr<RespostaMcp> r, int segundos) {
  // The raw pointer stays valid because the coroutine's own shared_ptr parameter lives until the
  // wait ends. `pronto` covers a reply completed before the signal was connected, which would
  // otherwise be missed.
  RespostaMcp *p = r.get();
  const std::function<void(QObject *, Espera::Chegou)> ligar = [p](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(p, &RespostaMcp::concluida, ctx, chegou);
  };
  const std::function<bool()> pronto = [p] { return p->feito; };
  Espera espera(p, segundos * 1000, ligar, pronto);
  const bool veio = co_await espera;
  co_return veio;
}
} // namespace

// ------------------------------------------------------------------ process

CanalProcesso::CanalProcesso(ServidorMcp servidor) : CanalMcp(std::move(servidor)) {}

// The table is moved out before the loop because each `falhar` emits `concluida`, whose slot
// erases from `_pendentes`; looping over the member itself would invalidate the iterator.
CanalProcesso::~CanalProcesso() {
  _encerrarArvore();
  auto pendentes = std::move(_pendentes);
  _pendentes.clear();
  for (auto &[id, r] : pendentes) r->falhar(QStringLiteral("O processo MCP terminou."));
  arvore_de_processos::soltar(_arvore);
}

// Clearing `_processo` first makes a second call return at once and makes the readers and
// `_mandar` stop. The disconnect keeps the kill below from arriving at `_terminou` as an
// unexpected end, which would call `aoCair`.
void CanalProcesso::_encerrarArvore() {
  if (!_processo) return;
  QProcess *p = _processo;
  _processo = nullptr;
  p->disconnect(this);
  arvore_de_processos::encerrar(_pid, _arvore);
  // Reaped by the event loop: QProcess's destructor would wait for it here.
  p->setParent(nullptr);
  if (p->state() == QProcess::NotRunning) {
    p->deleteLater();
  } else {
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->kill();
  }
}

QCoro::Task<void> CanalProcesso::abrir() {
  auto *p = new QProcess(this);
  _processo = p;
  arvore_mcp::preparar(*p, _servidor.comando);
  connect(p, &QProcess::readyReadStandardOutput, this, &CanalProcesso::_lerSaida);
  connect(p, &QProcess::readyReadStandardError, this, &CanalProcesso::_lerErro);
  connect(p, &QProcess::finished, this, &CanalProcesso::_terminou);
  // A program that cannot be started never emits `finished`, so this error is routed to the same
  // ending. Other errors are left alone: a crash also emits `finished`.
  connect(p, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) _terminou();
  });
  p->start();
  QPointer<QProcess> vivo(p);
  const bool iniciou = co_await processoIniciado(p, 10000);
  if (!vivo) throw Falha(QStringLiteral("O processo MCP terminou."));
  if (!iniciou) {
    const QString motivo = p->errorString();
    _encerrarArvore();
    throw Falha(QStringLiteral("Não consegui iniciar o servidor MCP: ") + motivo);
  }
  // The process id exists only once the start is confirmed, so both it and the tree handle are
  // taken here, before the handshake can fail.
  _pid = p->processId();
  _arvore = arvore_de_processos::adotar(*p);
  // MCP requires the initialize answer before the initialized notification, hence the wait between
  // the two.
  co_await _aperto();
  Json aviso = Json::object();
  aviso["jsonrpc"] = "2.0";
  aviso["method"] = "notifications/initialized";
  _mandar(aviso);
}

// The handle is filed before the message is written, so that an answer always finds it. If writing
// throws, the entry is removed again and the caller gets the exception.
std::shared_ptr<RespostaMcp> CanalProcesso::pedir(const QString &metodo, const Json &params) {
  if (_terminado) throw Falha(QStringLiteral("O processo MCP terminou."));
  const qint64 id = ++_proximoId;
  auto r = std::make_shared<RespostaMcp>();
  r->id = id;
  _pendentes[id] = r;
  // A cancelled request leaves the table at once.
  connect(r.get(), &RespostaMcp::concluida, this, [this, id] { _pendentes.erase(id); });
  Json m = Json::object();
  m["jsonrpc"] = "2.0";
  m["id"] = id;
  m["method"] = json::u8(metodo);
  m["params"] = params.is_object() ? params : Json::object();
  try {
    _mandar(m);
  } catch (...) {
    _pendentes.erase(id);
    throw;
  }
  return r;
}

// The call can end by answer, failure or time limit. Erasing the id after the wait means an answer
// arriving past the limit finds no entry and is dropped. The QPointer is needed because the
// channel may be destroyed during the wait, while `r` is held by this coroutine.
QCoro::Task<Json> CanalProcesso::chamar(QString metodo, Json params) {
  const std::shared_ptr<RespostaMcp> r = pedir(metodo, params);
  const qint64 id = r->id;
  const int limite = timeoutMcpPara(metodo, _servidor.timeoutFerramentaSegundos);
  QPointer<CanalProcesso> eu(this);
  const bool veio = co_await esperar(r, limite);
  if (eu) eu->_pendentes.erase(id);
  if (!veio) throw Falha(QStringLiteral("O servidor MCP não respondeu a ") + metodo + QStringLiteral(" em ") +
                         QString::number(limite) + QStringLiteral(" segundos."));
  if (!r->falha.isEmpty()) throw Falha(r->falha);
  co_return resultadoDe(r->mensagem);
}

// Without a process object the message is dropped silently; with one that has stopped, it throws.
// The line end is what delimits a message for the server.
void CanalProcesso::_mandar(const Json &mensagem) {
  if (!_processo) return;
  if (_processo->state() == QProcess::NotRunning) throw ErroDeEstado(QStringLiteral("stdio is not connected"));
  QByteArray linha = QByteArray::fromStdString(json::texto(mensagem));
  linha += '\n';
  _processo->write(linha);
}

// Cuts the output into lines at \n or \r; with \r\n the second character gives an empty line,
// which is skipped. `_varrido` marks the bytes already searched, so a long line arriving in many
// chunks is not rescanned. Reading "ab\ncd" delivers "ab", keeps "cd" and sets `_varrido` to 2;
// the next read searches from there.
void CanalProcesso::_lerSaida() {
  if (!_processo) return;
  _buffer += _processo->readAllStandardOutput();
  qsizetype inicio = 0;
  for (qsizetype i = _varrido; i < _buffer.size(); ++i) {
    const char c = _buffer.at(i);
    if (c != '\n' && c != '\r') continue;
    if (_descartando) {
      // This line end closes the oversized line whose beginning was thrown away, so its tail is
      // skipped too and normal reading resumes with the next line.
      _descartando = false;
    } else if (i > inicio) {
      // The line is a view into `_buffer`, without a copy, and is valid only during this call;
      // `_receberLinha` copies it if it has to queue it.
      _receberLinha(QByteArray::fromRawData(_buffer.constData() + inicio, i - inicio));
      if (!_processo) return;  // closed by what the line started
    }
    inicio = i + 1;
  }
  _buffer.remove(0, inicio);
  _varrido = _buffer.size();
  if (_buffer.size() > tetoDaLinha) {
    // Logged once per oversized line: while the flag stays set, later overflows of the same line
    // only empty the buffer again.
    if (!_descartando)
      console::escrever(QStringLiteral("mcp ") + _slug(),
                        QStringLiteral("linha da saída passou de ") + QString::number(tetoDaLinha / (1024 * 1024)) +
                            QStringLiteral(" MB sem quebra; descartada"));
    _descartando = true;
    _buffer.clear();
    _varrido = 0;
  }
}

// Error output is only logged, never parsed as messages. The kept tail is rescanned from zero at
// each read, which stays cheap because a tail above four times `tetoDoErro` (8000 bytes by
// default) is logged cut and cleared.
void CanalProcesso::_lerErro() {
  if (!_processo) return;
  _bufferDoErro += _processo->readAllStandardError();
  qsizetype inicio = 0;
  for (qsizetype i = 0; i < _bufferDoErro.size(); ++i) {
    if (_bufferDoErro.at(i) != '\n') continue;
    const QString linha = QString::fromUtf8(_bufferDoErro.constData() + inicio, i - inicio).trimmed();
    if (!linha.isEmpty())
      console::escrever(QStringLiteral("mcp ") + _slug(), texto::cortarCom(linha, tetoDoErro, QStringLiteral("…")));
    inicio = i + 1;
  }
  _bufferDoErro.remove(0, inicio);
  if (_bufferDoErro.size() > tetoDoErro * 4) {
    console::escrever(QStringLiteral("mcp ") + _slug(),
                      texto::cortarCom(QString::fromUtf8(_bufferDoErro), tetoDoErro, QStringLiteral("…")));
    _bufferDoErro.clear();
  }
}

namespace {
// A line as JSON; malformed UTF-8 is replaced first, as the text is read.
std::optional<Json> decodificar(const QByteArray &linha) {
  std::optional<Json> lido = json::ler(linha.toStdString());
  if (!lido) lido = json::ler(QString::fromUtf8(linha));
  // A JSON array or bare value is dropped here as well, so `_despachar` can rely on receiving an
  // object.
  if (!lido || !lido->is_object()) return std::nullopt;  // banners and other text
  return lido;
}
} // namespace

// The direct path is open only when nothing is being decoded or queued. Otherwise a small line
// would overtake a large one that came before it.
void CanalProcesso::_receberLinha(const QByteArray &linha) {
  if (!_decodificando && _linhasNaFila.empty() && linha.size() < linhaGrande) {
    _chegou(linha);
    return;
  }
  _linhasNaFila.emplace_back(linha.constData(), linha.size());
  _drenar();
}

// Handles queued lines until one is large enough for the worker, then stops; that line's
// completion calls this again. `_processo` is checked on each turn because a dispatched message
// can lead to the channel being closed.
void CanalProcesso::_drenar() {
  while (!_decodificando && !_linhasNaFila.empty() && _processo) {
    QByteArray linha = std::move(_linhasNaFila.front());
    _linhasNaFila.pop_front();
    if (linha.size() < linhaGrande) {
      _chegou(linha);
      continue;
    }
    _decodificando = true;
    // The watcher is a child of the channel, so destroying the channel destroys it and the slot
    // cannot run on a dead object. The worker itself touches only its own copy of the line. The
    // slot is connected before setFuture so that a fast result is not missed.
    auto *vigia = new QFutureWatcher<std::optional<Json>>(this);
    connect(vigia, &QFutureWatcherBase::finished, this, [this, vigia] {
      vigia->deleteLater();
      _decodificando = false;
      std::optional<Json> m = vigia->result();
      if (m) _despachar(std::move(*m));
      _drenar();
    });
    vigia->setFuture(QtConcurrent::run([l = std::move(linha)] { return decodificar(l); }));
  }
}

void CanalProcesso::_chegou(const QByteArray &linha) {
  std::optional<Json> lido = decodificar(linha);
  if (lido) _despachar(std::move(*lido));
}

// Sorts by shape: a method without an id is a notification, a method with an id is a request from
// the server, and the rest are answers. Requests are replied to with their id exactly as received:
// ping gets an empty result, others get -32601, JSON-RPC's "method not found".
void CanalProcesso::_despachar(Json m) {
  const Json id = m.contains("id") ? m["id"] : Json();
  if (m.contains("method") && m["method"].is_string()) {
    const QString metodo = json::qs(m["method"].get<std::string>());
    if (id.is_null()) {
      if (aoAvisar) aoAvisar(metodo);
      return;
    }
    Json r = Json::object();
    r["jsonrpc"] = "2.0";
    r["id"] = id;
    if (metodo == u"ping") r["result"] = Json::object();
    else
      r["error"] = Json{{"code", -32601},
                        {"message", json::u8(QStringLiteral("Método não suportado por este cliente: ") + metodo)}};
    try {
      _mandar(r);
    } catch (const std::exception &) {
    }
    return;
  }
  // The ids sent from here are integers, so an answer with id "7" as a string matches nothing, and
  // neither does one for a request already cancelled or timed out.
  if (!id.is_number_integer()) return;
  const auto it = _pendentes.find(id.get<qint64>());
  if (it == _pendentes.end()) return;
  // This copy keeps the reply alive once the table lets go of it. Erasing before completing leaves
  // the table consistent for whatever the woken code does next.
  const auto r = it->second;
  _pendentes.erase(it);
  r->completar(std::move(m));
}

// Both `finished` and a failed start lead here, and `_terminado` lets the body run once. It is
// also set by `fechar`, so a deliberate close does not report a fall.
void CanalProcesso::_terminou() {
  if (_terminado) return;
  _terminado = true;
  auto pendentes = std::move(_pendentes);
  _pendentes.clear();
  for (auto &[id, r] : pendentes) r->falhar(QStringLiteral("O processo MCP terminou."));
  // What the shell left behind in its group goes with it, once: the number
  // may name another group later.
  arvore_de_processos::encerrar(_pid, _arvore);
  _pid = 0;
  if (aoCair) {
    // The callback is copied because it may replace or clear `aoCair` while it is running.
    const auto cair = aoCair;
    cair(QStringLiteral("O processo MCP terminou."));
  }
}

// `_terminado` is set first, so code woken by the failures below cannot file new requests: `pedir`
// throws from then on.
QCoro::Task<void> CanalProcesso::fechar() {
  _terminado = true;
  _encerrarArvore();
  auto pendentes = std::move(_pendentes);
  _pendentes.clear();
  for (auto &[id, r] : pendentes) r->falhar(QStringLiteral("O processo MCP terminou."));
  co_return;
}

// ------------------------------------------------------------------ HTTP

namespace {

// One POST's answer body, counted as it arrives; an event stream is read
// event by event, and the matching answer ends the exchange at once (a
// server may keep the stream open after answering).
struct LeituraMcp {
  // Null for a notification; `alimentar` then only gathers the body and looks for no answer.
  Json id;
  bool fluxo = false;
  std::function<void(QString)> aviso;
  QByteArray corpo;
  qint64 total = 0;
  qsizetype varrido = 0;
  bool estourou = false;
  std::optional<Json> resposta;

  bool acabou() const { return estourou || resposta.has_value(); }
  // The cap counts all bytes received, including events already removed from `corpo`: exactly
  // 4194304 bytes pass by default, and one more sets `estourou`. As in the process reader,
  // `varrido` avoids searching an unfinished line twice.
  void alimentar(const QByteArray &pedaco) {
    total += pedaco.size();
    if (total > CanalHttp::tetoDoCorpo) {
      estourou = true;
      return;
    }
    corpo += pedaco;
    if (!fluxo || id.is_null()) return;
    qsizetype inicio = 0;
    for (qsizetype i = varrido; i < corpo.size(); ++i) {
      if (corpo.at(i) != '\n') continue;
      _linha(QByteArray::fromRawData(corpo.constData() + inicio, i - inicio).trimmed());
      inicio = i + 1;
      if (resposta) return;
    }
    corpo.remove(0, inicio);
    varrido = corpo.size();
  }
  // A stream may end without a final line end; the added one makes the last "data:" line count.
  void terminar() {
    if (fluxo && !acabou()) alimentar(QByteArrayLiteral("\n"));
  }

private:
  // Fields other than "data:" are skipped, and each data line is parsed by itself as one JSON
  // message. Notifications are passed on while the answer is still awaited.
  void _linha(const QByteArray &linha) {
    if (!linha.startsWith("data:")) return;
    const auto m = json::ler(QString::fromUtf8(linha.mid(5).trimmed()));
    if (!m || !m->is_object()) return;
    const bool temMetodo = m->contains("method") && (*m)["method"].is_string();
    const bool semId = !m->contains("id") || (*m)["id"].is_null();
    if (temMetodo) {
      if (semId && aviso) aviso(json::qs((*m)["method"].get<std::string>()));
      return;
    }
    // The ids are compared as JSON values, so 7 does not match "7".
    if (m->contains("id") && (*m)["id"] == id) resposta = *m;
  }
};

} // namespace

CanalHttp::CanalHttp(ServidorMcp servidor) : CanalMcp(std::move(servidor)) {}

// Exchanges own their cancellation and the channel holds weak references, so only those still
// running are cancelled.
CanalHttp::~CanalHttp() {
  for (const std::weak_ptr<Cancelamento> &c : _emCurso)
    if (const auto vivo = c.lock()) vivo->cancelar();
}

// A failure to deliver the notification is tolerated. The final check catches addresses that
// answer but are not MCP: a reply of {"ok":true} has no "result", becomes an empty object in
// `resultadoDe` and is rejected here.
QCoro::Task<void> CanalHttp::abrir() {
  const Json r = co_await _aperto();
  Json aviso = Json::object();
  aviso["jsonrpc"] = "2.0";
  aviso["method"] = "notifications/initialized";
  try {
    co_await _mandar(aviso);
  } catch (const std::exception &) {
  }
  const bool temVersao = r.contains("protocolVersion") && !r["protocolVersion"].is_null();
  const bool temCapacidades = r.contains("capabilities") && !r["capabilities"].is_null();
  if (!temVersao && !temCapacidades) throw Falha(QStringLiteral("Isto não parece um servidor MCP."));
}

QCoro::Task<Json> CanalHttp::chamar(QString metodo, Json params) {
  const qint64 id = ++_proximoId;
  Json m = Json::object();
  m["jsonrpc"] = "2.0";
  m["id"] = id;
  m["method"] = json::u8(metodo);
  m["params"] = params.is_object() ? params : Json::object();
  const Json resposta = co_await _mandar(std::move(m));
  co_return resultadoDe(resposta);
}

QCoro::Task<Json> CanalHttp::_mandar(Json mensagem) {
  using namespace std::chrono;
  if (_fechado) throw Falha(QStringLiteral("Canal MCP fechado."));
  const QUrl url(_servidor.url.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) throw Falha(QStringLiteral("Endereço MCP inválido: ") + _servidor.url);
  const QString metodo = json::str(mensagem, "method");
  const int limite = timeoutMcpPara(metodo, _servidor.timeoutFerramentaSegundos);
  // One deadline covers connecting, the headers and all body chunks, so a server sending slowly
  // cannot extend it. A limit of 30 gives 30000 ms with the default unit.
  const auto fim = steady_clock::now() + milliseconds(qint64(limite) * unidadeDoLimite.count());
  const auto excedeu = [limite] {
    return Falha(QStringLiteral("A ferramenta MCP excedeu ") + QString::number(limite) + QStringLiteral(" segundos."));
  };
  // Rounded up, so 0.4 ms left counts as 1 ms; zero or less means the deadline has really passed.
  const auto resta = [fim] { return ceil<milliseconds>(fim - steady_clock::now()); };

  // Our own connection, which sends the request once: a server that drops
  // it before answering may have acted, and the caller hears of it. The
  // token goes to its own origin only: no redirect is followed.
  PedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = url;
  pedido.cabecalhos = {cabecalho("content-type", "application/json"),
                       cabecalho("accept", "application/json, text/event-stream"),
                       cabecalho("user-agent", agente().toUtf8())};
  if (!_servidor.token.isEmpty()) pedido.cabecalhos << cabecalho("authorization", "Bearer " + _servidor.token.toUtf8());
  // Noted before sending, because the response may set `idSessao`; a 404 means a lost session only
  // if this request carried one.
  const bool comSessao = idSessao.has_value();
  if (comSessao) pedido.cabecalhos << cabecalho("mcp-session-id", idSessao->toUtf8());
  // Versions are ISO dates, so comparing them as text is comparing by date: "2024-11-05" sorts
  // lower and sends no header. During initialize the version is still empty, and no header is sent
  // either.
  if (versaoProtocolo >= kVersaoMcp) pedido.cabecalhos << cabecalho("mcp-protocol-version", versaoProtocolo.toUtf8());
  pedido.corpo = QByteArray::fromStdString(json::texto(mensagem));
  pedido.seguirRedirecoes = false;
  pedido.limiteDaConexao = std::min(milliseconds(10000), resta());
  const auto cancelamento = std::make_shared<Cancelamento>();
  // Drops the entries of finished exchanges, so the list does not grow with each call.
  std::erase_if(_emCurso, [](const std::weak_ptr<Cancelamento> &c) { return c.expired(); });
  _emCurso.push_back(cancelamento);

  LeituraMcp leitura;
  leitura.id = mensagem.contains("id") ? mensagem["id"] : Json();
  QPointer<CanalHttp> eu(this);
  leitura.aviso = [eu](QString m) {
    if (eu && eu->aoAvisar) eu->aoAvisar(m);
  };
  std::unique_ptr<RespostaHttp> r;
  QString falha;
  try {
    r = co_await enviarEmFluxo(std::move(pedido), cancelamento, resta());
    // `eu` must be tested first: if the channel was destroyed during the wait, reading `_fechado`
    // would touch freed memory. The reading loop below uses only locals for the same reason.
    if (eu && !_fechado) {
      const QByteArray sessao = r->cabecalho("mcp-session-id");
      if (!sessao.isEmpty()) idSessao = QString::fromUtf8(sessao);
    }
    leitura.fluxo = r->cabecalho("content-type").contains("event-stream");
    while (!leitura.acabou()) {
      if (resta().count() <= 0) break;
      const std::optional<QByteArray> pedaco = co_await r->proximoPedaco(resta());
      if (!pedaco) {
        leitura.terminar();
        break;
      }
      leitura.alimentar(*pedaco);
    }
  } catch (const LlmException &e) {
    falha = e.mensagem;
  }
  // The order decides which outcome the caller hears. Closing comes first, then the deadline, so
  // that a transport error caused by it reads as a time limit. An answer already read from the
  // stream wins over a later connection failure.
  if (!eu || _fechado) throw Falha(QStringLiteral("Canal MCP fechado."));
  if (!leitura.acabou() && resta().count() <= 0) throw excedeu();
  if (leitura.estourou) throw Falha(QStringLiteral("resposta do servidor MCP passou de 4 MB"));
  if (leitura.resposta) co_return *leitura.resposta;
  if (!r) throw Falha(falha);
  if (!falha.isEmpty()) throw Falha(falha);
  const int status = r->status();
  const QString corpo = QString::fromUtf8(leitura.corpo);
  // Redirects are not followed, so one arrives here as a plain failure instead of an answer.
  if (status >= 300 && status < 400) throw Falha(QStringLiteral("HTTP ") + QString::number(status));
  if (status >= 400) {
    // The server forgot the session: this channel can serve no more.
    if (status == 404 && comSessao && aoCair) {
      const auto cair = aoCair;
      cair(QStringLiteral("O servidor MCP encerrou a sessão."));
    }
    throw Falha(QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(": ") + texto::cortar(corpo, 200));
  }
  // A notification expects no answer; a status below 300 is enough, and the body is ignored.
  if (leitura.id.is_null()) co_return Json::object();
  if (!leitura.fluxo) {
    if (corpo.trimmed().isEmpty()) co_return Json::object();
    const auto j = json::ler(corpo);
    if (!j || !j->is_object()) throw Falha(QStringLiteral("A resposta do servidor MCP não é um objeto JSON."));
    co_return *j;
  }
  // The event stream ended without a message carrying this request's id.
  throw Falha(QStringLiteral("O servidor não devolveu resposta para o pedido."));
}

QCoro::Task<void> CanalHttp::fechar() {
  // Set before cancelling, so that an exchange woken by the cancel reports a closed channel and
  // not a transport error.
  _fechado = true;
  for (const std::weak_ptr<Cancelamento> &c : _emCurso)
    if (const auto vivo = c.lock()) vivo->cancelar();
  _emCurso.clear();
  co_return;
}

