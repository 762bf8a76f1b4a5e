/*
 * Gives LAN sockets and relay channels the same line-by-line form, and talks to the relay over
 * HTTP. Bytes from a socket are decoded, cut at newlines and emitted as `linha`; on the relay side
 * a polling loop fetches items, finds or makes the channel each one names and hands it the text.
 * Lines going out through the relay share one queue, emptied in batches by a single sender. Both
 * kinds of channel close through `_marcarFechado`, so `fechado` is emitted once whichever end
 * stops first. The listener can be deleted while its coroutines wait, so they hold a QPointer to
 * it and test that before touching members again.
 */
#include "ia_local/ponte/ponte_protocolo.h"

#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/console.h"
#include "llm/http.h"

#include <QCoroTimer>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Named: a string literal inside a co_await trips GCC 12.
const QByteArray kPost = QByteArrayLiteral("POST");

bool ipv4Privado(quint32 a) {
  const quint8 b0 = quint8(a >> 24), b1 = quint8(a >> 16);
  return b0 == 10 || (b0 == 172 && b1 >= 16 && b1 <= 31) || (b0 == 192 && b1 == 168);
}

// A JSON value as the relay's texts: strings as they are, others by their form.
QString textoDe(const Json &v) {
  // A null gives an empty string, so a missing field and an explicit null look the same to
  // callers; the number 7 becomes "7".
  if (v.is_null()) return {};
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QString::fromStdString(v.dump());
}

} // namespace

namespace PonteProtocolo {

bool enderecoPrivado(const QHostAddress &endereco) {
  if (endereco.isLoopback() || endereco.isLinkLocal()) return true;
  if (endereco.protocol() == QAbstractSocket::IPv4Protocol) return ipv4Privado(endereco.toIPv4Address());
  if (endereco.protocol() != QAbstractSocket::IPv6Protocol) return false;
  const Q_IPV6ADDR b = endereco.toIPv6Address();
  bool mapeado = b[10] == 0xff && b[11] == 0xff;
  for (int i = 0; i < 10 && mapeado; ++i) mapeado = b[i] == 0;
  if (mapeado)
    return ipv4Privado(quint32(b[12]) << 24 | quint32(b[13]) << 16 | quint32(b[14]) << 8 | quint32(b[15]));
  // The mask drops the lowest bit, so first bytes 0xfc and 0xfd both match: the unique local range
  // fc00::/7.
  return (b[0] & 0xfe) == 0xfc;
}

bool interfaceIgnorada(const QString &nome) {
  const QString n = nome.toLower();
  for (const char *p : {"docker", "br-", "veth", "virbr", "lxc"})
    if (n.startsWith(QLatin1String(p))) return true;
  // Looked for anywhere in the name, not only at its start, because a readable adapter title can
  // have other words before "VMnet8".
  return n.contains(QLatin1String("vmnet"));
}

QCoro::Task<QStringList> enderecosLocais(quint16 porta) {
  QStringList r;
  for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
    if (i.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (interfaceIgnorada(i.name()) || interfaceIgnorada(i.humanReadableName())) continue;
    for (const QNetworkAddressEntry &e : i.addressEntries()) {
      const QHostAddress a = e.ip();
      // `enderecoPrivado` accepts loopback and link-local, so they are ruled out separately here:
      // neither is an address to hand to a phone elsewhere on the network.
      if (a.isLoopback() || a.isLinkLocal() || !enderecoPrivado(a)) continue;
      r << a.toString() + u':' + QString::number(porta);
    }
  }
  co_return r;
}

std::optional<Json> lerLinha(const QString &linha) {
  std::optional<Json> j = json::ler(linha);
  // Valid JSON such as `5` or `[1]` is refused too, because callers go on to look fields up by
  // key, which throws on anything but an object.
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

// The mark is ten characters long whatever the id: longer encodings are cut and shorter ones
// filled with "x". Ten base64 characters carry 60 bits, so ids with the same first eight bytes
// share a mark.
QString marcaDoPc(const QString &idDoPc) {
  return CanalExecutorCrypto::_b64(idDoPc.toUtf8()).left(10).leftJustified(10, u'x');
}

} // namespace PonteProtocolo

// ------------------------------------------------------------------ channels

bool CanalDaPonte::_marcarFechado() {
  if (_fechado) return false;
  _fechado = true;
  return true;
}

// Takes the socket over as its child. The first read is queued instead of called here, which lets
// the creator connect to `linha` before any line is emitted.
CanalTcp::CanalTcp(QTcpSocket *socket, QObject *pai) : CanalDaPonte(pai), _socket(socket) {
  socket->setParent(this);
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(socket, &QTcpSocket::readyRead, this, &CanalTcp::_ler);
  connect(socket, &QTcpSocket::errorOccurred, this, &CanalTcp::_fecharJa);
  connect(socket, &QTcpSocket::disconnected, this, &CanalTcp::_fecharJa);
  // What arrived before we were listening.
  QMetaObject::invokeMethod(this, &CanalTcp::_ler, Qt::QueuedConnection);
}

CanalTcp::~CanalTcp() {
  // The socket is a child and is destroyed after this destructor's body, when a signal from it
  // would reach a half-destroyed channel.
  if (_socket) _socket->disconnect(this);
}

QHostAddress CanalTcp::enderecoDoPar() const { return _socket ? _socket->peerAddress() : QHostAddress(); }

void CanalTcp::_ler() {
  if (_fechado || !_socket) return;
  // The decoder keeps its state between reads: an "é" whose two bytes arrive in separate pieces is
  // still decoded as one character.
  const QString pedaco = _utf8.decode(_socket->readAll());
  // A receiver of `linha` may close or delete this channel, hence the guard tested after each
  // emission.
  QPointer<CanalTcp> eu(this);
  qsizetype inicio = 0;
  for (;;) {
    const qsizetype quebra = pedaco.indexOf(u'\n', inicio);
    const qsizetype ate = quebra < 0 ? pedaco.size() : quebra;
    // Every line counts, also one that came whole in a single piece.
    if (_pendente.size() + (ate - inicio) > PonteProtocolo::kTetoDaLinha) {
      _fecharJa();
      return;
    }
    // With the piece "ab\ncd", "ab" completes the pending line and is emitted, then "cd" stays in
    // `_pendente` until a later piece brings its newline.
    _pendente.append(QStringView(pedaco).mid(inicio, ate - inicio));
    if (quebra < 0) break;
    const QString linha = std::exchange(_pendente, QString());
    if (!linha.isEmpty()) Q_EMIT this->linha(linha);
    if (!eu || _fechado) return;
    inicio = quebra + 1;
  }
}

void CanalTcp::enviar(const QString &linha) {
  if (_fechado || !_socket) return;
  // `write` only buffers, so a peer that stops reading causes no error; the amount still unwritten
  // is what reveals it.
  if (_socket->write(linha.toUtf8() + '\n') < 0 || _socket->bytesToWrite() > PonteProtocolo::kTetoPorEscrever)
    _fecharJa();
}

void CanalTcp::_fecharJa() { _encerrar(false); }

void CanalTcp::_encerrar(bool entregarOQueFalta) {
  if (!_marcarFechado()) return;
  if (QTcpSocket *s = _socket.data()) {
    // Must come before `abort`, whose `disconnected` signal would otherwise call back into this
    // channel.
    s->disconnect(this);
    // A closing word ("recusa", "revogado") still reaches the phone; a
    // fault or a phone that does not read loses what it has not taken.
    if (entregarOQueFalta && s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() > 0) {
      connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QTcpSocket::errorOccurred, s, &QObject::deleteLater);
      // The socket has to outlive the channel while its last bytes go out, so it leaves its parent
      // and deletes itself on disconnection or error.
      s->setParent(nullptr);
      s->disconnectFromHost();
      // A phone that never reads would keep it for ever.
      QTimer::singleShot(5000, s, [s] {
        s->abort();
        s->deleteLater();
      });
    } else {
      s->abort();
      s->deleteLater();
    }
  }
  // Kept last because a receiver may delete the channel; no member is touched afterwards.
  Q_EMIT fechado();
}

QCoro::Task<void> CanalTcp::fechar() {
  _encerrar(true);
  co_return;
}

CanalNuvemPc::CanalNuvemPc(EscutaDoPc *escuta, QString id) : CanalDaPonte(escuta), _escuta(escuta), _id(std::move(id)) {}

void CanalNuvemPc::enviar(const QString &linha) {
  if (_fechado || !_escuta) return;
  _escuta->_enfileirar(_id, linha);
}

QCoro::Task<void> CanalNuvemPc::fechar() {
  if (!_marcarFechado()) co_return;
  // Forgotten before `fechado` is emitted, so a later item with the same id opens a new channel
  // instead of finding this closed one.
  if (_escuta) _escuta->_esquecer(_id);
  Q_EMIT fechado();
}

// ------------------------------------------------------------------ relay

RepasseErro::RepasseErro(int s, QString t, QString m)
    : std::runtime_error(QStringLiteral("repasse %1 %2: %3").arg(s).arg(t, m).toStdString()), status(s),
      tipo(std::move(t)), mensagem(std::move(m)) {}

RepasseDaPonte::RepasseDaPonte(QString baseUrl, QString chave) : _base(std::move(baseUrl)), _chave(std::move(chave)) {}

std::optional<QString> RepasseDaPonte::recusa(const QString &baseUrl) {
  const QUrl url(baseUrl.trimmed());
  if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("endereço da conta inválido");
  if (!chavePodeIrPara(url)) return QStringLiteral("a chave da conta só vai por https (ou a este computador)");
  return std::nullopt;
}

QUrl RepasseDaPonte::_url(const QString &caminho) const {
  // Trailing slashes go first: a base ending in "/v1//" with the path "/pc/sair" gives
  // "/v1/qb/ponte-local/pc/sair".
  QString base = _base.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return QUrl(base + QStringLiteral("/qb/ponte-local") + caminho);
}

QCoro::Task<Json> RepasseDaPonte::pedir(QByteArray metodo, QString caminho, std::optional<Json> corpo,
                                        std::chrono::milliseconds prazo) const {
  if (const auto r = recusa(_base)) throw LlmException(*r);
  PedidoHttp p;
  p.metodo = metodo;
  p.url = _url(caminho);
  // `recusa` has checked this address only; following a redirect could carry the key to a host it
  // never saw.
  p.seguirRedirecoes = false;
  p.cabecalhos = {cabecalho("Authorization", "Bearer " + _chave.toUtf8()),
                  cabecalho("Content-Type", "application/json")};
  if (corpo) p.corpo = QByteArray::fromStdString(json::texto(*corpo));
  // Over a connection of our own, which never sends a request twice.
  std::unique_ptr<RespostaHttp> resposta = co_await enviarEmFluxo(std::move(p), nullptr, prazo);
  const QByteArray bruto = co_await resposta->lerTudo(prazo);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString texto = utf8.decode(bruto);
  // A body that is not a UTF-8 JSON object counts as empty. With a 2xx status the caller gets
  // `{}`; with another status the error is still thrown, with empty type and message.
  Json objeto = Json::object();
  if (!utf8.hasError())
    if (std::optional<Json> j = json::ler(texto); j && j->is_object()) objeto = std::move(*j);
  const int status = resposta->status();
  if (status >= 200 && status < 300) co_return objeto;
  QString tipo, mensagem;
  if (const auto e = objeto.find("error"); e != objeto.end() && e->is_object()) {
    tipo = textoDe(e->value("type", Json()));
    mensagem = textoDe(e->value("message", Json()));
  }
  throw RepasseErro(status, tipo, mensagem);
}

EscutaDoPc::EscutaDoPc(std::function<void(CanalNuvemPc *)> novoCanal, QStringList equipes, QString nome,
                       QString idDoPc, std::shared_ptr<RepasseDaPonte> repasse, QObject *pai)
    : QObject(pai), _novoCanal(std::move(novoCanal)), _equipes(std::move(equipes)), _nome(std::move(nome)),
      _idDoPc(std::move(idDoPc)), _repasse(std::move(repasse)),
      _dormir([](std::chrono::milliseconds t) -> QCoro::Task<void> { co_await QCoro::sleepFor(t); }) {}

EscutaDoPc::~EscutaDoPc() { _parado = true; }

void EscutaDoPc::_marcarConectada(bool sim) {
  if (_conectada == sim) return;
  _conectada = sim;
  Q_EMIT conexaoMudou();
}

QCoro::Task<void> EscutaDoPc::iniciar() {
  QPointer<EscutaDoPc> eu(this);
  while (eu && !_parado) {
    std::chrono::milliseconds espera{0};
    try {
      Json equipes = Json::array();
      for (const QString &e : _equipes) equipes.push_back(json::u8(e));
      const Json corpo{{"pc", json::u8(_idDoPc)}, {"nome", json::u8(_nome)}, {"equipes", equipes},
                       {"espera", _jaRespondeu ? 20.0 : 0.1}};
      // A copy of the shared pointer keeps the relay object alive if the listener is deleted
      // during the request.
      const auto repasse = _repasse;
      const Json r = co_await repasse->pedir(kPost, QStringLiteral("/pc/esperar"), corpo, 35s);
      if (!eu) co_return;
      _jaRespondeu = true;
      _marcarConectada(true);
      const auto itens = r.find("itens");
      // An answer without items is a normal end of a poll: the next one starts at once, without a
      // pause.
      if (itens == r.end() || !itens->is_array()) continue;
      for (const Json &item : *itens) {
        if (!eu || _parado) co_return;
        if (!item.is_object()) continue;
        const QString c = textoDe(item.value("c", Json())), d = textoDe(item.value("d", Json()));
        if (c.isEmpty()) continue;
        QPointer<CanalNuvemPc> canal = _canais.count(c) ? _canais[c] : nullptr;
        if (!canal) {
          canal = new CanalNuvemPc(this, c);
          _canais[c] = canal;
          if (_novoCanal) _novoCanal(canal);
          // The handler just called may have deleted the channel, or the listener with it.
          if (!eu || !canal) continue;
        }
        // An item with `fim` only closes the channel; text in the same item is not delivered.
        if (item.value("fim", false) == true) co_await canal->fechar();
        else if (!d.isEmpty() && canal->aberto()) canal->_entregar(d);
      }
    } catch (const RepasseErro &e) {
      // A refused key is unlikely to be accepted seconds later, so 401 and 403 wait a minute and
      // other refusals five seconds.
      espera = e.status == 401 || e.status == 403 ? 60s : 5s;
    } catch (...) {
      espera = 4s;
    }
    if (!eu) co_return;
    if (espera.count() == 0) continue;
    _marcarConectada(false);
    if (_parado) break;
    co_await _dormir(espera);
  }
}

void EscutaDoPc::_enfileirar(const QString &canal, const QString &linha) {
  const qint64 tamanho = linha.size() + canal.size();
  // Counts the line and its channel id in UTF-16 units. The bound is 16777216: with 16777200
  // queued, 20 more would make 16777220, so the line is dropped.
  if (_bytesNaFila + tamanho > PonteProtocolo::kTetoDaFilaDoRepasse) {
    // The channel that would pass the bound ends; the rest keep going.
    if (auto it = _canais.find(canal); it != _canais.end() && it->second) it->second->fechar();
    return;
  }
  _bytesNaFila += tamanho;
  _fila.push_back(Json{{"c", json::u8(canal)}, {"d", json::u8(linha)}});
  _esvaziar();
}

QCoro::Task<void> EscutaDoPc::_esvaziar() {
  if (_esvaziando) co_return;
  _esvaziando = true;
  QPointer<EscutaDoPc> eu(this);
  while (!_fila.empty() && !_parado) {
    // Takes the whole queue as one batch. Lines queued during the request wait for the next turn,
    // which keeps their order, and they alone count towards the bound.
    Json lote = std::exchange(_fila, Json::array());
    _bytesNaFila = 0;
    try {
      const auto repasse = _repasse;
      const Json corpo{{"pc", json::u8(_idDoPc)}, {"itens", std::move(lote)}};
      co_await repasse->pedir(kPost, QStringLiteral("/pc/enviar"), corpo);
    } catch (...) {
      // A lost batch is not sent again: the session sees its own time-outs.
    }
    if (!eu) co_return;
  }
  _esvaziando = false;
}

void EscutaDoPc::_esquecer(const QString &canal) { _canais.erase(canal); }

QCoro::Task<void> EscutaDoPc::parar() {
  if (_parado) co_return;
  // Set before the channels close: the polling loop then ends, and lines still queued are not
  // sent.
  _parado = true;
  QPointer<EscutaDoPc> eu(this);
  while (eu && !_canais.empty()) {
    QPointer<CanalNuvemPc> c = _canais.begin()->second;
    // Removed here because `fechar` on an already closed channel returns before `_esquecer`, and
    // the loop would never end.
    _canais.erase(_canais.begin());
    if (c) co_await c->fechar();
  }
  if (!eu) co_return;
  try {
    const auto repasse = _repasse;
    const Json corpo{{"pc", json::u8(_idDoPc)}};
    co_await repasse->pedir(kPost, QStringLiteral("/pc/sair"), corpo, 5s);
  } catch (...) {
  }
  // Assigned directly, so stopping emits no `conexaoMudou`.
  if (eu) _conectada = false;
}
