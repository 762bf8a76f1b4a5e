/*
 * Carries one HTTP/1.1 request over a socket and hands the response body out in bounded pieces.
 * abrir queues the request, and _lerCabeca sends it once the connection is up and parses the head;
 * _enquadrar then fixes how the body ends. proximoPedaco repeats one cycle: take from _bruto,
 * refill from the socket, wait. Both phases share _bruto, so body bytes that arrive together with
 * the head are kept. proximoPedaco needs a connection returned by abrir, because the framing state
 * it reads is set there.
 */
#include "llm/conexao_http.h"

#include "llm/llm_transport.h"

#include "data/base/espera.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <algorithm>
#include <climits>
#include <utility>

using namespace std::chrono_literals;

namespace {

// A head is a few KB; one that runs on is a server that never stops.
constexpr qsizetype kMaximoDaCabeca = 256 * 1024;
// A chunk-size line, with any extensions.
constexpr qsizetype kMaximoDaLinhaDoPedaco = 4096;
// Counted per call of abrir: nine redirects are followed and the tenth is refused, so at most ten
// requests go out.
constexpr int kMaximoDeRedirecoes = 10;

// As every failure of the client itself: its sentence, then the host.
LlmException falhaDoCliente(const QString &mensagem, const QString &host) {
  return LlmException(host.isEmpty() ? mensagem : mensagem + QStringLiteral(" (") + host + QStringLiteral(")"),
                      std::nullopt, QStringLiteral("rede"));
}

// Carries neither the host nor the "rede" tag that falhaDoCliente adds, so callers can tell an
// expired limit from a network failure.
LlmException demorou() {
  return LlmException(QStringLiteral("A resposta demorou demais e foi encerrada. Tente de novo."));
}

LlmException foraDoProtocolo(const QString &host) {
  return falhaDoCliente(QStringLiteral("O servidor respondeu fora do protocolo HTTP"), host);
}

// The floor of one matters twice: a read of zero bytes would make no progress, and a socket read
// buffer size of zero means unlimited in Qt.
qint64 leituraAdiante() { return std::max<qint64>(1, tetosDoFluxo().leituraAdiante); }

bool campoValido(const QByteArray &texto) {
  return !texto.contains('\r') && !texto.contains('\n') && !texto.contains('\0');
}

int portaPadrao(const QUrl &url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80; }

bool mesmaOrigem(const QUrl &a, const QUrl &b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(portaPadrao(a)) == b.port(portaPadrao(b));
}

// The proxy the network access manager would take for this address (the
// application's, by default the system's), never for this computer.
QNetworkProxy proxyPara(const QUrl &url, bool tls) {
  const QString host = url.host();
  const QHostAddress endereco(host);
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (!endereco.isNull() && endereco.isLoopback()))
    return QNetworkProxy::NoProxy;
  // The list is in order of preference and the first usable entry wins.
  for (const QNetworkProxy &p : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
    switch (p.type()) {
    case QNetworkProxy::NoProxy:
    case QNetworkProxy::DefaultProxy:
      return QNetworkProxy::NoProxy;
    case QNetworkProxy::Socks5Proxy:
    case QNetworkProxy::HttpProxy:
      return p;
    case QNetworkProxy::HttpCachingProxy:
      if (!tls) return p; // it cannot tunnel
      break;
    default:
      break;
    }
  }
  // Reached when no entry fits, such as a list with only a caching proxy for an https address; the
  // connection is then direct.
  return QNetworkProxy::NoProxy;
}

} // namespace

ConexaoHttp::~ConexaoHttp() {
  if (_s) {
    // Disconnected first, so that the state change abort() emits reaches nobody while the object
    // is being destroyed.
    _s->disconnect();
    _s->abort();
  }
}

void ConexaoHttp::abortar() {
  // Set before abort(), which emits its signals at once: whoever wakes must already see the flag.
  // It also covers a call made before the socket exists, since _conectar checks it.
  _abortado = true;
  if (_s) _s->abort();
}

// Repeated headers are joined in order with ", ", so two Content-Length lines of 5 give "5, 5",
// which _enquadrar splits again. A missing header gives an empty value.
QByteArray ConexaoHttp::cabecalho(const QByteArray &nome) const {
  QByteArray valor;
  bool achou = false;
  for (const auto &[n, v] : _cabecalhos) {
    if (n.compare(nome, Qt::CaseInsensitive) != 0) continue;
    if (achou) valor += ", ";
    valor += v;
    achou = true;
  }
  return valor;
}

void ConexaoHttp::_conectar(const PedidoHttp &pedido) {
  const QUrl &url = pedido.url;
  const QString esquema = url.scheme().toLower();
  _tls = esquema == QLatin1String("https");
  if ((!_tls && esquema != QLatin1String("http")) || url.host().isEmpty())
    throw LlmException(QStringLiteral("O endereço do servidor não é válido: use um endereço que comece com http:// ou https://."),
                       std::nullopt, QStringLiteral("rede"));
  if (_abortado) throw falhaDoCliente(QStringLiteral("A chamada foi interrompida"), _url.host());

  // A fixed address in conectarEm rules out a proxy, which would choose the route itself. The
  // URL's name still goes into the Host header and the TLS check.
  const QNetworkProxy proxy = pedido.conectarEm ? QNetworkProxy(QNetworkProxy::NoProxy) : proxyPara(url, _tls);
  // Plain http through an HTTP proxy goes to the proxy with the whole
  // address, as the network access manager sends it; anything else is
  // tunnelled (or direct) and the server sees its own path.
  const bool peloProxy = !_tls && (proxy.type() == QNetworkProxy::HttpProxy ||
                                   proxy.type() == QNetworkProxy::HttpCachingProxy);
  QByteArray alvo = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (!alvo.startsWith('/')) alvo.prepend('/');
  if (peloProxy) alvo = url.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo) + alvo;
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  // QUrl gives an IPv6 host without brackets, and the header needs them to tell address from port:
  // ::1 on port 8080 becomes [::1]:8080.
  if (host.contains(':')) host = '[' + host + ']';
  const int porta = url.port(portaPadrao(url));
  if (porta != portaPadrao(url)) host += ':' + QByteArray::number(porta);

  QByteArray cabeca = pedido.metodo + ' ' + alvo + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto &[nome, valor] : pedido.cabecalhos) {
    // A line break in a value would start a header of the value's choosing.
    if (nome.isEmpty() || !campoValido(nome) || nome.contains(':') || !campoValido(valor))
      throw falhaDoCliente(QStringLiteral("Um cabeçalho da chamada tem uma quebra de linha e nada foi enviado"),
                           url.host());
    cabeca += nome + ": " + valor + "\r\n";
  }
  // An empty POST still announces a length of 0, so the server does not wait for a body; a GET
  // without a body announces nothing.
  if (!pedido.corpo.isEmpty() || pedido.metodo != "GET")
    cabeca += "Content-Length: " + QByteArray::number(pedido.corpo.size()) + "\r\n";
  // Written by hand only for this case. When the socket itself goes through the proxy, it takes
  // the user and password from the QNetworkProxy.
  if (peloProxy && !proxy.user().isEmpty())
    cabeca += "Proxy-Authorization: Basic " + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() + "\r\n";
  // One exchange per socket: the server closes when it is done, which is also what ends a body
  // that has neither a length nor chunks.
  cabeca += "Connection: close\r\n\r\n";
  // Two pieces: joining them would copy a long conversation's body on this
  // thread.
  _aEnviar = {cabeca, pedido.corpo};

  _s.reset(new QSslSocket);
  // Must come before the connect calls below, because the handshake uses the configuration the
  // socket has when it starts.
  if (!pedido.autoridades.isEmpty()) {
    QSslConfiguration tls = _s->sslConfiguration();
    confiarTambemEm(tls, pedido.autoridades);
    _s->setSslConfiguration(tls);
  }
  // A second, usually shorter deadline that counts only until _conectado() holds. Each redirect
  // gets a new one, while the overall limit is shared.
  if (pedido.limiteDaConexao) _fimDaConexao = std::chrono::steady_clock::now() + *pedido.limiteDaConexao;
  // Set on the socket itself, in this thread: once it holds this much it
  // stops reading from the kernel until we take some.
  _s->setReadBufferSize(leituraAdiante());
  if (peloProxy) {
    // Here the proxy is the peer, so the socket must not apply a proxy of its own on top.
    _s->setProxy(QNetworkProxy::NoProxy);
    _s->connectToHost(proxy.hostName(), proxy.port());
    return;
  }
  _s->setProxy(proxy);
  if (pedido.conectarEm) {
    // The last argument is the name the certificate is checked against; without it the check would
    // be made against the bare address.
    if (_tls) _s->connectToHostEncrypted(pedido.conectarEm->toString(), quint16(porta), url.host());
    else _s->connectToHost(*pedido.conectarEm, quint16(porta));
    return;
  }
  // These calls only start the connection. The request waits in _aEnviar until _lerCabeca sees the
  // connection up.
  if (_tls) _s->connectToHostEncrypted(url.host(), quint16(porta));
  else _s->connectToHost(url.host(), quint16(porta));
}

// What the socket is given ahead of the network: handing it a long body at
// once copies all of it into its buffer in one go on this thread.
constexpr qint64 kEnvioAdiante = 1 << 20;

// Tops the socket's write buffer up to kEnvioAdiante and returns. With a 3 MiB body, the first
// call queues the head and almost 1 MiB of the body; as the network drains the buffer,
// bytesWritten wakes _lerCabeca, which calls again.
void ConexaoHttp::_enviarMais() {
  while (!_aEnviar.isEmpty() && _s->bytesToWrite() < kEnvioAdiante) {
    const QByteArray &pedaco = _aEnviar.first();
    const qint64 n = std::min<qint64>(pedaco.size() - _enviado, kEnvioAdiante - _s->bytesToWrite());
    if (n > 0 && _s->write(pedaco.constData() + _enviado, n) != n) return;
    _enviado += std::max<qint64>(n, 0);
    // An empty body has n = 0 and is dropped here without a write. pedaco refers into the list, so
    // it must not be used after removeFirst().
    if (_enviado >= pedaco.size()) {
      _aEnviar.removeFirst();
      _enviado = 0;
    }
  }
}

// A TLS socket reports ConnectedState before its handshake is done. Requiring isEncrypted() holds
// the request back until then and makes the connection deadline cover the handshake too.
bool ConexaoHttp::_conectado() const {
  return _s && _s->state() == QAbstractSocket::ConnectedState && (!_tls || _s->isEncrypted());
}

// Tells whether waiting is pointless. A closed socket counts as ready, so that the reading loops
// look at its state and end or throw instead of sleeping until the deadline.
bool ConexaoHttp::_pronto() const {
  return _abortado || !_s || _s->bytesAvailable() > 0 || _s->state() == QAbstractSocket::UnconnectedState ||
         (!_aEnviar.isEmpty() && _conectado() && _s->bytesToWrite() < kEnvioAdiante);
}

// Called only when the parser could do nothing more with _bruto, and takes at most one read-ahead,
// which keeps the buffer small. False means that nothing was there to read.
bool ConexaoHttp::_lerMais() {
  if (!_s || _s->bytesAvailable() <= 0) return false;
  _bruto += _s->read(std::min(_s->bytesAvailable(), leituraAdiante()));
  return true;
}

// Gives true when there is something to look at again and false when the deadline passed. The
// shared pointer is taken by value to keep the connection and its socket alive while the coroutine
// is suspended.
QCoro::Task<bool> ConexaoHttp::_esperar(std::shared_ptr<ConexaoHttp> eu, std::chrono::steady_clock::time_point fim,
                                        bool semFim) {
  // Checked before the clock, so data already here is used even if the deadline has just passed.
  if (eu->_pronto()) co_return true;
  int ms = INT_MAX;
  if (!semFim) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and report a timeout too early.
    const auto resta = std::chrono::ceil<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    if (resta.count() <= 0) co_return false;
    ms = int(std::min<qint64>(resta.count(), INT_MAX));
  }
  QSslSocket *s = eu->_s.get();
  // These signals only wake the coroutine and carry no result; the calling loop examines the
  // connection afresh after each one.
  const std::function<void(QObject *, Espera::Chegou)> ligar = [s](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(s, &QIODevice::readyRead, ctx, chegou);
    QObject::connect(s, &QAbstractSocket::stateChanged, ctx, chegou);
    QObject::connect(s, &QAbstractSocket::errorOccurred, ctx, chegou);
    QObject::connect(s, &QSslSocket::encrypted, ctx, chegou);
    QObject::connect(s, &QIODevice::bytesWritten, ctx, chegou);
    QObject::connect(s, &QSslSocket::encryptedBytesWritten, ctx, chegou);
  };
  ConexaoHttp *c = eu.get();
  // A plain pointer is enough, since the Espera lives in this coroutine's frame, next to the
  // shared pointer that owns the connection.
  const std::function<bool()> pronto = [c] { return c->_pronto(); };
  Espera espera(s, ms, ligar, pronto);
  const bool chegou = co_await espera;
  co_return chegou;
}

// Takes one complete head out of _bruto, or returns false and leaves the bytes there until more
// arrive. For "HTTP/1.1 200 OK\r\n\r\nabc" the end is found at 15, 19 bytes are removed and "abc"
// stays as the start of the body.
bool ConexaoHttp::_lerCabecaDoBruto() {
  while (true) {
    const qsizetype crlf = _bruto.indexOf("\r\n\r\n");
    const qsizetype lf = _bruto.indexOf("\n\n");
    qsizetype fim = crlf;
    qsizetype tamanhoDoFim = 4;
    // Bare line feeds are accepted too. The earlier ending wins; otherwise a blank line inside the
    // body could be taken for the end of the head.
    if (lf >= 0 && (crlf < 0 || lf < crlf)) {
      fim = lf;
      tamanhoDoFim = 2;
    }
    if (fim < 0) {
      if (_bruto.size() > kMaximoDaCabeca) throw foraDoProtocolo(_url.host());
      return false;
    }
    if (fim > kMaximoDaCabeca) throw foraDoProtocolo(_url.host());
    const QByteArray cabeca = _bruto.left(fim);
    _bruto.remove(0, fim + tamanhoDoFim);
    QList<QByteArray> linhas = cabeca.split('\n');
    for (QByteArray &l : linhas)
      if (l.endsWith('\r')) l.chop(1);
    const QByteArray &primeira = linhas.first();
    // "HTTP/1.1 200 OK"
    if (!primeira.startsWith("HTTP/1.") || primeira.size() < 12 || primeira[8] != ' ')
      throw foraDoProtocolo(_url.host());
    bool ok = false;
    // The digits sit at positions 9 to 11, and position 12 must be a space or the end of the line,
    // so "HTTP/1.1 2000" is refused.
    const int status = primeira.mid(9, 3).toInt(&ok);
    if (!ok || status < 100 || status > 999 || (primeira.size() > 12 && primeira[12] != ' '))
      throw foraDoProtocolo(_url.host());
    if (status < 200) continue; // "100 Continue" and the like: the real head follows
    Cabecalhos cabecalhos;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
      const QByteArray &l = linhas[i];
      const qsizetype doisPontos = l.indexOf(':');
      // A line with no colon, or with nothing before it, is skipped without failing the response.
      if (doisPontos <= 0) continue;
      cabecalhos.append({l.left(doisPontos).trimmed(), l.mid(doisPontos + 1).trimmed()});
    }
    _status = status;
    _cabecalhos = std::move(cabecalhos);
    return true;
  }
}

// The order of the tests is the rule: a response that cannot have a body comes first, then
// Transfer-Encoding, which overrides Content-Length, then the length, and last the close of the
// connection.
void ConexaoHttp::_enquadrar(const QByteArray &metodo) {
  if (metodo == "HEAD" || _status == 204 || _status == 304) {
    _corpo = Corpo::vazio;
    return;
  }
  const QByteArray codificacao = cabecalho("transfer-encoding").toLower();
  if (!codificacao.isEmpty()) {
    // Only the last coding decides the framing: "gzip, chunked" is read as chunks, while "gzip"
    // alone runs until the server closes.
    _corpo = codificacao.split(',').last().trimmed() == "chunked" ? Corpo::pedacos : Corpo::ateFechar;
    _pedaco = Pedaco::tamanho;
    return;
  }
  const QByteArray tamanho = cabecalho("content-length");
  if (!tamanho.isEmpty()) {
    qint64 n = -1;
    for (const QByteArray &parte : tamanho.split(',')) {
      bool ok = false;
      const qint64 v = parte.trimmed().toLongLong(&ok);
      // Repeated equal lengths are accepted ("5, 5" is 5). Differing ones ("5, 6") leave the end
      // of the body unknown, so the response is refused.
      if (!ok || v < 0 || (n >= 0 && v != n)) throw foraDoProtocolo(_url.host());
      n = v;
    }
    _corpo = Corpo::tamanho;
    _resta = n;
    return;
  }
  _corpo = Corpo::ateFechar;
}

// Each round sends what fits, tries to parse, then reads, and waits only when none of that made
// progress. Reading comes before the state check, so a head that arrived just before the server
// closed is still used.
QCoro::Task<void> ConexaoHttp::_lerCabeca(std::shared_ptr<ConexaoHttp> eu, QByteArray metodo,
                                          std::chrono::steady_clock::time_point fim) {
  while (true) {
    if (eu->_abortado) throw falhaDoCliente(QStringLiteral("A chamada foi interrompida"), eu->_url.host());
    if (!eu->_aEnviar.isEmpty() && eu->_conectado()) {
      // Without it the request's last segment waits for the server's delayed
      // acknowledgement (tens of milliseconds per round of a turn).
      eu->_s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      eu->_enviarMais();
    }
    if (eu->_lerCabecaDoBruto()) {
      eu->_enquadrar(metodo);
      co_return;
    }
    if (eu->_lerMais()) continue;
    if (eu->_s->state() == QAbstractSocket::UnconnectedState) eu->_falhaDoSocket();
    const bool conectando = eu->_fimDaConexao && !eu->_conectado();
    // While connecting, the nearer deadline applies. With 10 s to connect and 60 s overall, a
    // silent host fails after 10 s with the connection sentence; if the overall limit is the
    // nearer one, the general timeout is thrown.
    const auto ate = conectando ? std::min(fim, *eu->_fimDaConexao) : fim;
    const bool aTempo = co_await _esperar(eu, ate, false);
    if (!aTempo) {
      eu->abortar();
      if (conectando && ate < fim)
        throw falhaDoCliente(QStringLiteral("A conexão demorou demais para abrir"), eu->_url.host());
      throw demorou();
    }
  }
}

QCoro::Task<std::shared_ptr<ConexaoHttp>> ConexaoHttp::abrir(PedidoHttp pedido,
                                                            std::shared_ptr<Cancelamento> cancelamento,
                                                            std::chrono::milliseconds limite) {
  // Fixed once, before the loop, so all redirects together share the same limit.
  const auto fim = std::chrono::steady_clock::now() + limite;
  for (int redirecoes = 0;; ++redirecoes) {
    std::shared_ptr<ConexaoHttp> c(new ConexaoHttp);
    c->_url = pedido.url;
    if (cancelamento) {
      // A weak pointer, because the callback may outlive the exchange and must not keep the
      // finished connection and its socket alive.
      std::weak_ptr<ConexaoHttp> fraca = c;
      cancelamento->acompanhar([fraca] {
        if (auto viva = fraca.lock()) viva->abortar();
      });
    }
    c->_conectar(pedido);
    co_await _lerCabeca(c, pedido.metodo, fim);
    const int status = c->_status;
    const QByteArray destino = c->cabecalho("location");
    const bool redirecao = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                           !destino.isEmpty();
    // When redirects are not wanted, the 3xx response itself goes to the caller.
    if (!redirecao || !pedido.seguirRedirecoes) co_return c;
    const QUrl novo = pedido.url.resolved(QUrl::fromEncoded(destino));
    const QString host = pedido.url.host();
    c->abortar();
    // A key travels only to the origin it was given for.
    if (!novo.isValid() || !mesmaOrigem(novo, pedido.url))
      throw falhaDoCliente(QStringLiteral("Redirecionamento para outro endereço recusado: a chave vai só ao "
                                          "endereço do provedor"),
                           host);
    if (redirecoes + 1 >= kMaximoDeRedirecoes)
      throw falhaDoCliente(QStringLiteral("Redirecionamentos demais"), host);
    // Since the origin is unchanged, an address fixed in conectarEm still fits the next request.
    pedido.url = novo;
    // As browsers do: a 303, or a 301/302 of a POST, is fetched with GET.
    if (pedido.metodo != "HEAD" && (status == 303 || ((status == 301 || status == 302) && pedido.metodo == "POST"))) {
      // 307 and 308 do not come here and repeat the same method and body. _conectar works out
      // Content-Length from the emptied body, so only Content-Type has to be filtered out.
      pedido.metodo = "GET";
      pedido.corpo.clear();
      Cabecalhos semCorpo;
      for (const auto &par : pedido.cabecalhos)
        if (par.first.compare("content-type", Qt::CaseInsensitive) != 0) semCorpo.append(par);
      pedido.cabecalhos = semCorpo;
    }
  }
}

// Works on _bruto alone and never touches the socket. It sets saida to a piece, or fim at the end
// of the body; when it sets neither, more bytes are needed.
void ConexaoHttp::_tirar(std::optional<QByteArray> &saida, bool &fim) {
  const qint64 teto = leituraAdiante();
  auto tirarDados = [&](qint64 maximo) {
    const qint64 n = std::min({maximo, qint64(_bruto.size()), teto});
    if (n == _bruto.size()) {
      // Taking the whole buffer hands it over without copying.
      saida = std::exchange(_bruto, QByteArray());
    } else {
      saida = _bruto.left(n);
      _bruto.remove(0, n);
    }
    return n;
  };
  switch (_corpo) {
  case Corpo::vazio:
    fim = true;
    return;
  case Corpo::tamanho:
    // Ends as soon as the count is reached, without waiting for the server to close; a length of 0
    // ends on the first call.
    if (_resta == 0) {
      fim = true;
      return;
    }
    if (!_bruto.isEmpty()) _resta -= tirarDados(_resta);
    return;
  case Corpo::ateFechar:
    // Never sets fim, because only the socket's state can show the end; proximoPedaco decides
    // that.
    if (!_bruto.isEmpty()) tirarDados(teto);
    return;
  case Corpo::pedacos:
    break;
  }
  auto malformado = [this] {
    return falhaDoCliente(QStringLiteral("O servidor enviou o corpo da resposta em pedaços malformados"), _url.host());
  };
  // A step may stop anywhere, so _pedaco and _resta carry the position to the next call.
  // "5\r\nhello\r\n0\r\n\r\n" goes through the size 5, the data "hello", its line break, the size
  // 0 and the empty line that ends the trailers.
  while (true) {
    switch (_pedaco) {
    case Pedaco::tamanho: {
      const qsizetype quebra = _bruto.indexOf('\n');
      if (quebra < 0) {
        if (_bruto.size() > kMaximoDaLinhaDoPedaco) throw malformado();
        return;
      }
      QByteArray linha = _bruto.left(quebra);
      _bruto.remove(0, quebra + 1);
      if (linha.endsWith('\r')) linha.chop(1);
      const qsizetype extensao = linha.indexOf(';');
      // Extensions are ignored: "1a;x=y" is a chunk of 26 bytes.
      if (extensao >= 0) linha.truncate(extensao);
      linha = linha.trimmed();
      bool ok = false;
      const qint64 n = linha.toLongLong(&ok, 16);
      // Fifteen hex digits stay below 2^60, so the size fits in a qint64. The signs are tested
      // because toLongLong would accept them.
      if (!ok || n < 0 || linha.size() > 15 || linha.startsWith('+') || linha.startsWith('-')) throw malformado();
      if (n == 0) {
        _pedaco = Pedaco::trailers;
      } else {
        _resta = n;
        _pedaco = Pedaco::dados;
      }
      continue;
    }
    case Pedaco::dados:
      if (_bruto.isEmpty()) return;
      // A chunk larger than the read-ahead comes out over several calls; the state moves on only
      // when _resta reaches 0.
      _resta -= tirarDados(_resta);
      if (_resta == 0) _pedaco = Pedaco::fimDosDados;
      return;
    // A lone "\r" may be half of a line break split between two reads, so it waits for more
    // instead of failing.
    case Pedaco::fimDosDados:
      if (_bruto.startsWith("\r\n")) _bruto.remove(0, 2);
      else if (_bruto.startsWith('\n')) _bruto.remove(0, 1);
      else if (_bruto.isEmpty() || _bruto == "\r") return;
      else throw malformado();
      _pedaco = Pedaco::tamanho;
      continue;
    // Trailer lines are read and dropped; the first empty one ends the body.
    case Pedaco::trailers: {
      const qsizetype quebra = _bruto.indexOf('\n');
      if (quebra < 0) {
        if (_bruto.size() > kMaximoDaCabeca) throw malformado();
        return;
      }
      const bool vazia = quebra == 0 || (quebra == 1 && _bruto[0] == '\r');
      _bruto.remove(0, quebra + 1);
      if (vazia) {
        _acabou = true;
        fim = true;
        return;
      }
      continue;
    }
    }
  }
}

QCoro::Task<std::optional<QByteArray>> ConexaoHttp::proximoPedaco(std::shared_ptr<ConexaoHttp> eu,
                                                                  std::chrono::milliseconds limite) {
  // A negative limit means waiting without a deadline.
  const bool semFim = limite.count() < 0;
  const auto fim = std::chrono::steady_clock::now() + (semFim ? 0ms : limite);
  while (true) {
    if (eu->_abortado) throw falhaDoCliente(QStringLiteral("A chamada foi interrompida"), eu->_url.host());
    // Calling again after the end is allowed and gives nothing again.
    if (eu->_acabou) co_return std::nullopt;
    std::optional<QByteArray> saida;
    bool acabou = false;
    eu->_tirar(saida, acabou);
    if (acabou) {
      eu->_acabou = true;
      co_return std::nullopt;
    }
    if (saida) co_return saida;
    // Read before looking at the state, so bytes received before the server closed are still
    // handed on.
    if (eu->_lerMais()) continue;
    if (eu->_s->state() == QAbstractSocket::UnconnectedState) {
      const auto erro = eu->_s->error();
      // UnknownSocketError is also what the socket holds when no error was recorded, so it is
      // treated as a plain close.
      const bool fechou = erro == QAbstractSocket::RemoteHostClosedError || erro == QAbstractSocket::UnknownSocketError;
      // A close is a proper end only for a body with no other framing. If the server announces 100
      // bytes and closes after 60, those 60 are delivered and the next call throws.
      if (eu->_corpo == Corpo::ateFechar && fechou) {
        eu->_acabou = true;
        co_return std::nullopt;
      }
      if (fechou)
        throw LlmException(QStringLiteral("Sem conexão com ") + eu->_url.host() +
                               QStringLiteral(": a conexão foi encerrada antes do fim da resposta."),
                           std::nullopt, QStringLiteral("rede"));
      eu->_falhaDoSocket();
    }
    const bool aTempo = co_await _esperar(eu, fim, semFim);
    if (!aTempo) {
      eu->abortar();
      throw demorou();
    }
  }
}

void ConexaoHttp::_falhaDoSocket() const {
  // Our own abort also leaves the socket unconnected, so it is checked first; otherwise a
  // cancelled call would be reported as a network failure.
  if (_abortado) throw falhaDoCliente(QStringLiteral("A chamada foi interrompida"), _url.host());
  const QString host = _url.host();
  const QString texto = _s ? _s->errorString() : QString();
  switch (_s ? _s->error() : QAbstractSocket::UnknownSocketError) {
  case QAbstractSocket::ConnectionRefusedError:
  case QAbstractSocket::RemoteHostClosedError:
  case QAbstractSocket::HostNotFoundError:
  case QAbstractSocket::SocketTimeoutError:
  case QAbstractSocket::NetworkError:
  case QAbstractSocket::TemporaryError:
  case QAbstractSocket::ProxyConnectionRefusedError:
  case QAbstractSocket::ProxyConnectionClosedError:
  case QAbstractSocket::ProxyNotFoundError:
  case QAbstractSocket::ProxyConnectionTimeoutError:
    throw LlmException(QStringLiteral("Sem conexão com ") + host + QStringLiteral(": ") + texto, std::nullopt,
                       QStringLiteral("rede"));
  case QAbstractSocket::SslHandshakeFailedError:
  case QAbstractSocket::SslInternalError:
  case QAbstractSocket::SslInvalidUserDataError:
    throw LlmException(QStringLiteral("Falha de TLS ao conectar. Certificado inválido não é aceito."), std::nullopt,
                       QStringLiteral("rede"));
  default:
    throw falhaDoCliente(texto, host);
  }
}
