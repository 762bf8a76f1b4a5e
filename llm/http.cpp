/*
 * Sends HTTP requests and turns network failures into LlmException sentences. `sendOrThrow` uses
 * Qt's network manager and `enviarEmFluxo` a ConexaoHttp of its own; both give a RespostaHttp once
 * the head is there, and its body is then pulled piece by piece or whole. The waits are coroutines
 * on the event loop, so a reply may vanish during a wait and has to be checked again after it.
 * DivisorDeLinhas then cuts streamed bytes into lines. The client factory, the head limit and the
 * stream caps are shared by the whole process.
 */
#include "llm/http.h"

#include "llm/conexao_http.h"
#include "llm/llm_transport.h"

#include "data/base/proximo_sinal.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QCoroTimer>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QSslConfiguration>
#include <QTimer>

using namespace std::chrono_literals;

void ApagarDepois::operator()(QObject *o) const {
  if (o) o->deleteLater();
}

// Returns the stored factory by reference: assigning to it changes what later `newClient` calls
// produce, while clients already made stay as they are.
std::function<ClienteHttp()> &clienteHttp() {
  static std::function<ClienteHttp()> fabrica = [] { return ClienteHttp(new QNetworkAccessManager); };
  return fabrica;
}

ClienteHttp newClient() { return clienteHttp()(); }

static std::chrono::milliseconds g_limiteDaCabeca = 120s;

TetosDoFluxo &tetosDoFluxo() {
  static TetosDoFluxo t;
  return t;
}

QString tamanhoLegivel(qint64 bytes) {
  // 8388608 gives "8 MB", 1572864 gives "1.5 MB", 2047 gives "1 KB" (whole division) and 1023
  // gives "1023 bytes".
  if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0) return QStringLiteral("%1 MB").arg(bytes >> 20);
  if (bytes >= (qint64(1) << 20)) return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'f', 1);
  if (bytes >= 1024) return QStringLiteral("%1 KB").arg(bytes / 1024);
  return QStringLiteral("%1 bytes").arg(bytes);
}

std::chrono::milliseconds limiteDaCabeca() { return g_limiteDaCabeca; }
void definirLimiteDaCabeca(std::chrono::milliseconds limite) { g_limiteDaCabeca = limite; }

const QList<QSslCertificate> &raizesDoSistema() {
  static const QList<QSslCertificate> raizes = QSslConfiguration::systemCaCertificates();
  return raizes;
}

void confiarTambemEm(QSslConfiguration &tls, const QList<QSslCertificate> &autoridades) {
  QList<QSslCertificate> todas = tls.caCertificates();
  // `setCaCertificates` replaces the whole list, so an empty one is filled with the system's roots
  // first; otherwise only the added authorities would be trusted.
  if (todas.isEmpty()) todas = raizesDoSistema();
  todas += autoridades;
  tls.setCaCertificates(todas);
}

QString enderecoSemConsulta(const QUrl &url) {
  return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

bool chavePodeIrPara(const QUrl &url) {
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return true;
  const QString host = url.host().toLower();
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress endereco(host);
  return !endereco.isNull() && endereco.isLoopback();
}

// Status, type and details of the refusal are carried over, so code that branches on them sees the
// same failure with a clearer sentence.
LlmException chaveRetida(const LlmException &recusa, const QUrl &url) {
  return LlmException(QStringLiteral("A chave não foi enviada: o endereço do provedor (") + url.host() +
                          QStringLiteral(") usa http sem criptografia para outro computador. Use https no "
                                         "endereço para que a chave seja enviada."),
                      recusa.status, recusa.tipo, recusa.detalhes);
}

LlmException semChave(LlmException e, const QString &chave) {
  // Also covers the empty key: replacing an empty string would put the asterisks between all the
  // characters. A key of one to three characters would blot out ordinary words.
  if (chave.size() < 4) return e;
  if (e.mensagem.contains(chave)) e.mensagem.replace(chave, QStringLiteral("***"));
  if (e.detalhes) {
    // The details are searched as serialized text, so that values nested inside them are reached
    // too.
    const QString texto = json::qtexto(*e.detalhes);
    if (texto.contains(chave)) {
      if (auto limpo = json::ler(QString(texto).replace(chave, QStringLiteral("***")))) e.detalhes = *limpo;
    }
  }
  return LlmException(e.mensagem, e.status, e.tipo, e.detalhes);
}

// Qt's own failure texts may quote the whole address; the query goes.
static QString semEnderecos(QString texto, const QUrl &url) {
  if (url.hasQuery() || !url.userInfo().isEmpty()) {
    const QString limpo = enderecoSemConsulta(url);
    // Whole addresses go first, in the three spellings Qt may quote, and the bare query after
    // them. The other way round, the changed query would keep the whole forms from matching, and
    // the user info in them would stay.
    for (const QString &forma : {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())})
      if (!forma.isEmpty()) texto.replace(forma, limpo);
    if (url.hasQuery()) {
      texto.replace(url.query(QUrl::FullyEncoded), QStringLiteral("…"));
      texto.replace(url.query(QUrl::FullyDecoded), QStringLiteral("…"));
    }
  }
  return texto;
}

// Resumes on any sign of life of the reply, or when the time is up (a
// negative limit waits for ever). True unless the time ran out.
static QCoro::Task<bool> esperarAlgo(QNetworkReply *resposta, std::chrono::milliseconds limite,
                                     bool incluirLeitura) {
  // One timer serves two ends. It runs as the time limit, and a sign of life restarts it with zero
  // delay, so the coroutine resumes from the event loop and not inside the reply's own signal,
  // where the reply might be deleted under it. `houve` tells the two cases apart. The timer is
  // also the context of the connections, so they end with this coroutine.
  QTimer gatilho;
  gatilho.setSingleShot(true);
  bool houve = false;
  auto acordar = [&gatilho, &houve] {
    houve = true;
    gatilho.start(0);
  };
  QObject::connect(resposta, &QNetworkReply::metaDataChanged, &gatilho, acordar);
  QObject::connect(resposta, &QNetworkReply::finished, &gatilho, acordar);
  // Destruction counts as a sign of life and gives true, so callers must check their guarded
  // pointer before touching the reply again.
  QObject::connect(resposta, &QObject::destroyed, &gatilho, acordar);
  if (incluirLeitura) QObject::connect(resposta, &QIODevice::readyRead, &gatilho, acordar);
  if (limite.count() >= 0) gatilho.start(limite);
  // Not QCoro's signal wait: it takes the timeout through a queued call,
  // which hands its slot a null QPrivateSignal.
  co_await ProximoSinal(&gatilho, &QTimer::timeout);
  co_return houve;
}

// A reply that failed before any head is finished without a status. It counts here too, or the
// wait would go on until the limit.
static bool temCabeca(QNetworkReply *r) {
  return r->isFinished() || r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// True means only that the time did not run out: the reply may have failed or been destroyed, and
// the caller must check which.
QCoro::Task<bool> esperarCabeca(QNetworkReply *resposta, std::chrono::milliseconds limite) {
  QPointer<QNetworkReply> guarda(resposta);
  // The end is fixed once, so wake-ups do not extend it: with a limit of 120 s, a wake-up after 30
  // s without a head leaves 90 s for the next wait. For a negative limit this value lies in the
  // past, but it is then never used to stop.
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (guarda && !temCabeca(guarda)) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    if (limite.count() >= 0 && resta.count() <= 0) co_return false;
    if (!co_await esperarAlgo(guarda, limite.count() >= 0 ? resta : limite, false)) co_return false;
  }
  co_return true;
}

// Each branch throws with the type "rede" and no status, which keeps these failures apart from
// HTTP refusals and from the timeout, which has no type. `hostDoPedido` stands in when the reply's
// own address names no host.
[[noreturn]] void _throwSocket(QNetworkReply *resposta, const QString &hostDoPedido) {
  const QUrl url = resposta->url();
  QString host = url.host();
  if (host.isEmpty()) host = hostDoPedido;
  const QString mensagem = semEnderecos(resposta->errorString(), url);
  switch (resposta->error()) {
  case QNetworkReply::ConnectionRefusedError:
  case QNetworkReply::RemoteHostClosedError:
  case QNetworkReply::HostNotFoundError:
  case QNetworkReply::TimeoutError:
  case QNetworkReply::TemporaryNetworkFailureError:
  case QNetworkReply::NetworkSessionFailedError:
  case QNetworkReply::UnknownNetworkError:
    throw LlmException(QStringLiteral("Sem conexão com ") +
                           (host.isEmpty() ? QStringLiteral("o servidor") : host) + QStringLiteral(": ") +
                           mensagem,
                       std::nullopt, QStringLiteral("rede"));
  case QNetworkReply::ProtocolUnknownError:
    // An empty or schemeless address: Qt's own sentence would name no scheme.
    throw LlmException(QStringLiteral("O endereço do servidor não é válido: use um endereço que comece com http:// ou https://."),
                       std::nullopt, QStringLiteral("rede"));
  case QNetworkReply::SslHandshakeFailedError:
    throw LlmException(QStringLiteral("Falha de TLS ao conectar. Certificado inválido não é aceito."),
                       std::nullopt, QStringLiteral("rede"));
  default:
    throw LlmException(host.isEmpty() ? mensagem : mensagem + QStringLiteral(" (") + host + QStringLiteral(")"),
                       std::nullopt, QStringLiteral("rede"));
  }
}

[[noreturn]] static void _throwSumiu() {
  throw LlmException(QStringLiteral("A conexão foi encerrada antes de o servidor responder."), std::nullopt,
                     QStringLiteral("rede"));
}

// Returning means that a head arrived, not that the request succeeded: a 404 or 500 comes back
// like a 200, and the caller checks `status()`. `cliente` is held by reference and owns the reply,
// so it must outlive both this call and the reading of the body.
QCoro::Task<std::unique_ptr<RespostaHttp>> sendOrThrow(QNetworkAccessManager &cliente, PedidoHttp pedido,
                                                       std::shared_ptr<Cancelamento> cancelamento,
                                                       std::optional<std::chrono::milliseconds> limite) {
  QNetworkRequest req(pedido.url);
  // A key travels only to the origin it was given for.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  for (const auto &[nome, valor] : pedido.cabecalhos) req.setRawHeader(nome, valor);
  if (!pedido.autoridades.isEmpty()) {
    QSslConfiguration tls = req.sslConfiguration();
    confiarTambemEm(tls, pedido.autoridades);
    req.setSslConfiguration(tls);
  }
  // A GET leaves `corpo` unsent; other methods send it even when it is empty.
  QNetworkReply *r = pedido.metodo == "GET" ? cliente.get(req)
                                              : cliente.sendCustomRequest(req, pedido.metodo, pedido.corpo);
  // Without a cap the network layer reads as far ahead as the server sends,
  // and memory follows it. Qt's network thread takes the cap only once it
  // holds the reply (a cap set before is dropped there), so it is given again
  // the moment the head arrives; even so it may take it late, which is why
  // every reader also caps what it keeps.
  r->setReadBufferSize(tetosDoFluxo().leituraAdiante);
  // The cap less one byte, 1048575 by default, marks a reply whose cap was already given again.
  // Comparing with the full value therefore makes the second setting happen once, whether this
  // slot or the check after the wait gets there first.
  QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r] {
    if (r->readBufferSize() == tetosDoFluxo().leituraAdiante) r->setReadBufferSize(tetosDoFluxo().leituraAdiante - 1);
  });
  // Wrapped before the first wait, so that any exception from here on aborts and frees the reply
  // through the destructor.
  auto resposta = std::make_unique<RespostaHttp>(r);
  if (cancelamento) cancelamento->acompanhar(r);
  const bool aTempo = co_await esperarCabeca(r, limite.value_or(limiteDaCabeca()));
  // If the reply was destroyed during the wait, `r` dangles. Only the guarded pointer can tell, so
  // it is asked before `r` is used again.
  if (!resposta->reply()) _throwSumiu();
  if (!aTempo) {
    r->abort();
    // `ehEsperaEsgotada` recognises the timeout by this exact sentence and by the missing status
    // and type; change them together.
    throw LlmException(QStringLiteral("A resposta demorou demais e foi encerrada. Tente de novo."));
  }
  // No status at this point means the reply finished without a head, so the cause is in the
  // network error and not in an HTTP answer.
  if (!r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) _throwSocket(r, pedido.url.host());
  if (r->readBufferSize() == tetosDoFluxo().leituraAdiante) r->setReadBufferSize(tetosDoFluxo().leituraAdiante - 1);
  co_return resposta;
}

QCoro::Task<std::unique_ptr<RespostaHttp>> enviarEmFluxo(PedidoHttp pedido,
                                                         std::shared_ptr<Cancelamento> cancelamento,
                                                         std::optional<std::chrono::milliseconds> limite) {
  auto conexao = co_await ConexaoHttp::abrir(std::move(pedido), std::move(cancelamento),
                                             limite.value_or(limiteDaCabeca()));
  co_return std::make_unique<RespostaHttp>(std::move(conexao));
}

RespostaHttp::RespostaHttp(QNetworkReply *resposta) : _resposta(resposta) {}

// With a connection set, `_resposta` stays null; that is why the methods below ask `_conexao`
// first.
RespostaHttp::RespostaHttp(std::shared_ptr<ConexaoHttp> conexao) : _conexao(std::move(conexao)) {}

void RespostaHttp::_abortar() {
  if (_conexao) _conexao->abortar();
  else if (_resposta) _resposta->abort();
}

// Dropping a response before its end stops the transfer. The signals are disconnected first
// because `abort()` emits `finished`, which would otherwise reach listeners while this object is
// going away. Deletion is deferred since this may run inside one of the reply's own signals.
RespostaHttp::~RespostaHttp() {
  if (_conexao) _conexao->abortar();
  if (_resposta) {
    _resposta->disconnect();
    if (!_resposta->isFinished()) _resposta->abort();
    _resposta->deleteLater();
  }
}

// Gives 0 once the reply has been destroyed.
int RespostaHttp::status() const {
  if (_conexao) return _conexao->status();
  if (!_resposta) return 0;
  return _resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray RespostaHttp::cabecalho(const QByteArray &nome) const {
  if (_conexao) return _conexao->cabecalho(nome);
  if (!_resposta) return {};
  return _resposta->rawHeader(nome);
}

// Waiting bytes are handed over before the finished state is looked at, so a body that broke
// midway first delivers what arrived and throws on a later call. `limite` applies to each wait for
// news, not to the body as a whole; `lerTudo` adds the overall deadline.
QCoro::Task<std::optional<QByteArray>> RespostaHttp::proximoPedaco(std::chrono::milliseconds limite) {
  if (_conexao) {
    auto pedaco = co_await ConexaoHttp::proximoPedaco(_conexao, limite);
    co_return pedaco;
  }
  while (true) {
    // Checked on each round, because the reply may have been destroyed during the wait at the
    // bottom of the loop.
    if (!_resposta) _throwSumiu();
    // In bounded pieces, so one step of the reader never holds the loop long.
    if (_resposta->bytesAvailable() > 0) co_return _resposta->read(tetosDoFluxo().leituraAdiante);
    if (_resposta->isFinished()) {
      const auto erro = _resposta->error();
      // Below 100 the transfer itself broke; above, the error only mirrors
      // the HTTP status the caller has already seen.
      if (erro != QNetworkReply::NoError && erro < QNetworkReply::ProxyConnectionRefusedError)
        _throwSocket(_resposta, _resposta->url().host());
      co_return std::nullopt;
    }
    if (!co_await esperarAlgo(_resposta, limite, true)) {
      _resposta->abort();
      throw LlmException(QStringLiteral("A resposta demorou demais e foi encerrada. Tente de novo."));
    }
  }
}

// One deadline covers the whole body: with 60 s, pieces that took 20 s leave 40 s for the rest. A
// negative `limite` means no deadline.
QCoro::Task<QByteArray> RespostaHttp::lerTudo(std::chrono::milliseconds limite, qint64 maximo) {
  QByteArray tudo;
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (true) {
    auto resta = limite;
    if (limite.count() >= 0) {
      resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      // A negative value would mean waiting for ever, so an expired deadline becomes zero. Bytes
      // that have already arrived can still be taken with it.
      if (resta.count() < 0) resta = 0ms;
    }
    auto pedaco = co_await proximoPedaco(resta);
    if (!pedaco) break;
    // Tested before appending, so the buffer never exceeds `maximo`; a body of exactly that size
    // passes.
    if (tudo.size() + pedaco->size() > maximo) {
      _abortar();
      throw LlmException(QStringLiteral("A resposta do servidor passou de %1 MB e foi interrompida.")
                             .arg(maximo / (1024 * 1024)));
    }
    tudo += *pedaco;
  }
  co_return tudo;
}

QCoro::Task<QString> RespostaHttp::lerTexto() {
  const QByteArray corpo = co_await lerTudo();
  co_return QString::fromUtf8(corpo);
}

// ---------------------------------------------------------------- lines

static bool utf8Valido(const unsigned char *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp;
    // The high bits of the lead byte tell how many bytes follow, and the rest start the code
    // point. For C3 A9, `extra` is 1 and `cp` starts as 3; the next byte adds 29 hex, giving E9,
    // "é". A stray continuation byte matches none of the patterns and is refused.
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
    else return false;
    // A sequence cut off by the end of the text is malformed, and this test also keeps the loop
    // below inside the buffer.
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms (C0 80 would decode to 0 in two bytes), surrogates and values past
    // the end of Unicode.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string utf8Consertado(std::string texto) {
  // Text that is already valid, the usual case, skips the costly trip through UTF-16.
  if (utf8Valido(reinterpret_cast<const unsigned char *>(texto.data()), texto.size())) return texto;
  return QString::fromUtf8(texto.data(), qsizetype(texto.size())).toStdString();
}

void DivisorDeLinhas::_emitir(std::vector<std::string> &linhas) {
  linhas.push_back(utf8Consertado(std::move(_pendente)));
  // A moved-from string has an unspecified value, so it must be emptied before the next line is
  // collected in it.
  _pendente.clear();
}

static void linhaGrandeDemais(size_t maximo) {
  throw LlmException(QStringLiteral("O servidor enviou uma linha de mais de %1; a resposta foi interrompida.")
                         .arg(tamanhoLegivel(qint64(maximo))));
}

// An unfinished line waits in `_pendente` as raw bytes, so a character split between two chunks is
// joined again before its UTF-8 is checked. Example: "ab", CR in one chunk and LF, "cd" in the
// next emit "ab" at once, skip the LF and keep "cd" pending.
void DivisorDeLinhas::alimentar(const char *dados, size_t tamanho, std::vector<std::string> &linhas) {
  size_t i = 0;
  // An empty chunk must leave the flag set, because the LF that belongs to the CR may still come.
  if (_crPendente && tamanho > 0) {
    _crPendente = false;
    if (dados[0] == '\n') i = 1;
  }
  size_t inicio = i;
  for (; i < tamanho; ++i) {
    const char c = dados[i];
    if (c != '\n' && c != '\r') continue;
    // What is kept plus the new stretch is measured before copying. A line of exactly `maximo`
    // bytes passes; its line end is not counted.
    if (_pendente.size() + (i - inicio) > maximo) linhaGrandeDemais(maximo);
    _pendente.append(dados + inicio, i - inicio);
    _emitir(linhas);
    if (c == '\r') {
      if (i + 1 < tamanho) {
        if (dados[i + 1] == '\n') ++i;
      } else {
        // The line has already been emitted, so a CR at the end of a chunk holds nothing back; the
        // flag only stops a following LF from producing an extra empty line.
        _crPendente = true;
      }
    }
    inicio = i + 1;
  }
  if (inicio < tamanho) {
    if (_pendente.size() + (tamanho - inicio) > maximo) linhaGrandeDemais(maximo);
    _pendente.append(dados + inicio, tamanho - inicio);
  }
}

// A body that ended with a line end adds no empty line here. Both fields are left clear, so the
// object can take another body.
void DivisorDeLinhas::terminar(std::vector<std::string> &linhas) {
  if (!_pendente.empty()) _emitir(linhas);
  _crPendente = false;
}

QStringList sseLines(const QByteArray &corpo) {
  DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  divisor.alimentar(corpo, linhas);
  divisor.terminar(linhas);
  QStringList saida;
  saida.reserve(qsizetype(linhas.size()));
  for (const auto &l : linhas) saida << QString::fromStdString(l);
  return saida;
}
