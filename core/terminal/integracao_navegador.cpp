#include "core/terminal/integracao_navegador.h"

#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"
#include "data/preferencias/store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>
#include <stdexcept>

namespace {

constexpr qsizetype kMaiorCabeca = 16 * 1024;

QString comoTexto(const Json &m, const char *chave) {
  const auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  return json::qtexto(*it);
}

bool origemAceita(const QByteArray &origem) {
  return !origem.isEmpty() &&
         (origem.startsWith("chrome-extension://") || origem.startsWith("safari-web-extension://") ||
          origem.startsWith("moz-extension://"));
}

struct Cabeca {
  QByteArray metodo;
  QByteArray caminho;
  QHash<QByteArray, QByteArray> campos;  // names in lower case
};

std::optional<Cabeca> lerCabeca(const QByteArray &bruto) {
  const QList<QByteArray> linhas = bruto.split('\n');
  if (linhas.isEmpty()) return std::nullopt;
  const QList<QByteArray> pedido = linhas.first().trimmed().split(' ');
  if (pedido.size() < 3) return std::nullopt;
  Cabeca c;
  c.metodo = pedido[0];
  c.caminho = pedido[1];
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const QByteArray l = linhas[i].trimmed();
    const qsizetype dois = l.indexOf(':');
    if (dois <= 0) continue;
    c.campos.insert(l.left(dois).trimmed().toLower(), l.mid(dois + 1).trimmed());
  }
  return c;
}

void responder(QTcpSocket *s, int status, const QByteArray &extra = {}, const QByteArray &corpo = {}) {
  const QByteArray razao = status == 200 ? "OK" : status == 403 ? "Forbidden" : status == 404 ? "Not Found" : "Bad Request";
  QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + razao + "\r\n" + extra +
                 "Content-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
  s->write(r);
  s->disconnectFromHost();
}

QString idDoComando() {
  const qint64 us = QDateTime::currentMSecsSinceEpoch() * 1000 + QRandomGenerator::global()->bounded(1000);
  return QString::number(us) + QLatin1Char('-') + QString::number(QRandomGenerator::system()->bounded(9999));
}

} // namespace

// One command waiting for its result.
struct IntegracaoNavegador::Pendente {
  std::optional<Json> resultado;
  bool encerrada = false;
  std::function<void()> avisar;
  void chegou() {
    if (avisar) avisar();
  }
};

IntegracaoNavegador::IntegracaoNavegador(Store &store, Opcoes opcoes, QObject *parent)
    : QObject(parent), _store(store), _opcoes(std::move(opcoes)) {}

IntegracaoNavegador::~IntegracaoNavegador() {
  for (const QPointer<QWebSocket> &c : _conexoes)
    if (c) c->abort();
}

IntegracaoNavegador &IntegracaoNavegador::instance() {
  static auto *i = new IntegracaoNavegador(Store::instance());
  return *i;
}

qint64 IntegracaoNavegador::_agora() const {
  return _opcoes.agoraMs ? _opcoes.agoraMs() : QDateTime::currentMSecsSinceEpoch();
}

quint16 IntegracaoNavegador::porta() const { return _servidor ? _servidor->serverPort() : 0; }

QList<ClienteNavegador> IntegracaoNavegador::clientes() const {
  QList<ClienteNavegador> r;
  for (const auto &[ws, c] : _clientes) r << c;
  return r;
}

int IntegracaoNavegador::_indiceDe(const QWebSocket *ws) const {
  for (int i = 0; i < _clientes.size(); ++i)
    if (_clientes[i].first == ws) return i;
  return -1;
}

QCoro::Task<void> IntegracaoNavegador::iniciar() {
  if (_servidor || !_store.integracaoNavegadorAtiva()) co_return;
  Guarda eu(this);
  GUARDADO(eu, const QMap<QString, QString> tokens = co_await _store.tokensNavegador());
  if (_servidor) co_return;
  _tokens = tokens;
  auto *servidor = new QTcpServer(this);
  if (!servidor->listen(QHostAddress(QHostAddress::LocalHost), _opcoes.porta)) {
    console::escrever(QStringLiteral("navegador"), QStringLiteral("ponte local indisponível: ") + servidor->errorString());
    delete servidor;
    co_return;
  }
  _servidor = servidor;
  _ws = new QWebSocketServer(QStringLiteral("Vexora"), QWebSocketServer::NonSecureMode, this);
  connect(_ws, &QWebSocketServer::newConnection, this, &IntegracaoNavegador::_novoWebSocket);
  connect(_servidor, &QTcpServer::newConnection, this, &IntegracaoNavegador::_novaConexao);
  Q_EMIT mudou();
}

void IntegracaoNavegador::_novaConexao() {
  while (QTcpSocket *s = _servidor->nextPendingConnection()) {
    _emCabeca.removeAll(nullptr);
    _conexoes.removeAll(nullptr);
    const qsizetype abertas = _emCabeca.size() + _conexoes.size();
    if (abertas >= kMaximoDeConexoes || abertas - _clientes.size() >= kMaximoSemSaudacao) {
      s->abort();
      s->deleteLater();
      continue;
    }
    _emCabeca << s;
    // A connection that never finishes its request head is dropped.
    auto *limite = new QTimer(s);
    limite->setSingleShot(true);
    connect(limite, &QTimer::timeout, s, [s] { s->abort(); });
    limite->start(_opcoes.limiteDaSaudacao);
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, this, [this, s] { _lerCabeca(s); });
  }
}

void IntegracaoNavegador::_lerCabeca(QTcpSocket *s) {
  // Peeked, not read: an accepted upgrade hands the whole request on.
  const QByteArray visto = s->peek(kMaiorCabeca);
  const qsizetype fim = visto.indexOf("\r\n\r\n");
  if (fim < 0) {
    if (visto.size() >= kMaiorCabeca) s->abort();
    return;
  }
  disconnect(s, &QTcpSocket::readyRead, this, nullptr);
  for (QTimer *t : s->findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) t->deleteLater();
  const std::optional<Cabeca> c = lerCabeca(visto.left(fim));
  if (!c) {
    s->readAll();
    responder(s, 400);
    return;
  }
  const QByteArray origem = c->campos.value("origin");
  if (!origemAceita(origem)) {
    s->readAll();
    responder(s, 403);
    return;
  }
  const QByteArray caminho = QUrl::fromEncoded(c->caminho).path(QUrl::FullyEncoded).toUtf8();
  const bool upgrade = c->campos.value("upgrade").toLower() == "websocket" &&
                       c->campos.value("connection").toLower().contains("upgrade");
  if (caminho == "/ws" && upgrade && _ws) {
    _emCabeca.removeAll(s);
    disconnect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    _ws->handleConnection(s);
    return;
  }
  s->readAll();
  if (caminho == "/health") {
    const Json corpo{{"ok", true}, {"paired", !_tokens.isEmpty()}};
    responder(s, 200,
              "Content-Type: application/json; charset=utf-8\r\nAccess-Control-Allow-Origin: " + origem +
                  "\r\nCache-Control: no-store\r\n",
              QByteArray::fromStdString(json::texto(corpo)));
    return;
  }
  responder(s, 404);
}

void IntegracaoNavegador::_novoWebSocket() {
  while (QWebSocket *ws = _ws->nextPendingConnection()) {
    ws->setParent(this);
    // A larger frame closes the connection (1009) before it is held whole.
    ws->setMaxAllowedIncomingFrameSize(quint64(kMaiorQuadro));
    ws->setMaxAllowedIncomingMessageSize(quint64(kMaiorQuadro));
    _conexoes << ws;
    connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &t) { _mensagem(ws, t); });
    connect(ws, &QWebSocket::binaryMessageReceived, this, [ws](const QByteArray &) {
      _enviar(ws, Json{{"type", "error"}, {"message", "invalid_json"}});
    });
    connect(ws, &QWebSocket::disconnected, this, [this, ws] { _caiu(ws); });
    // One that does not greet in time is dropped; a pairing being saved
    // holds it until the answer went out.
    auto *limite = new QTimer(ws);
    limite->setSingleShot(true);
    connect(limite, &QTimer::timeout, this, [this, ws, limite] {
      if (_indiceDe(ws) >= 0) return;
      if (_pareando.contains(ws)) limite->start();
      else ws->abort();
    });
    limite->start(_opcoes.limiteDaSaudacao);
  }
}

void IntegracaoNavegador::_caiu(QWebSocket *ws) {
  _conexoes.removeAll(ws);
  _pareando.remove(ws);
  const int i = _indiceDe(ws);
  ws->deleteLater();
  if (i < 0) return;
  _clientes.removeAt(i);
  Q_EMIT mudou();
}

void IntegracaoNavegador::_enviar(QWebSocket *ws, const Json &m) {
  if (!ws || ws->state() != QAbstractSocket::ConnectedState) return;
  try {
    ws->sendTextMessage(json::qtexto(m));
  } catch (const std::exception &) {
    // A message that cannot be written is dropped, as a closed connection.
  }
}

void IntegracaoNavegador::_mensagem(QWebSocket *ws, const QString &texto) {
  const std::optional<Json> lido = json::ler(texto);
  if (!lido || !lido->is_object()) {
    _enviar(ws, Json{{"type", "error"}, {"message", "invalid_json"}});
    return;
  }
  const Json &m = *lido;
  const QString tipo = comoTexto(m, "type");
  if (tipo == u"pair") {
    _parear(QPointer<QWebSocket>(ws), m);
    return;
  }
  if (tipo == u"hello") {
    _saudar(ws, m);
    return;
  }
  const int i = _indiceDe(ws);
  if (i < 0) {
    _enviar(ws, Json{{"type", "error"}, {"message", "not_authenticated"}});
    return;
  }
  if (tipo == u"revoke") {
    [](IntegracaoNavegador *eu, QString id) -> QCoro::Task<void> {
      try {
        co_await eu->revogar(id);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("navegador"),
                          QStringLiteral("revogação não gravada: ") + QString::fromUtf8(e.what()));
      }
    }(this, _clientes[i].second.id);
    return;
  }
  if (tipo == u"result") {
    const QString id = comoTexto(m, "id");
    if (const std::shared_ptr<Pendente> p = _pendentes.take(id); p && !p->resultado) {
      p->resultado = m;
      p->chegou();
    }
    _relatoDaAba(ws, m);
    return;
  }
  if (tipo == u"tab") _relatoDaAba(ws, m);
}

QString IntegracaoNavegador::novoCodigoPareamento() {
  _codigo = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
  _expiraEm = _agora() + kValidadeDoCodigoS * 1000LL;
  _errosDoCodigo = 0;
  Q_EMIT mudou();
  return *_codigo;
}

bool IntegracaoNavegador::tokensIguais(const QString &a, const QString &b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  unsigned diferenca = unsigned(x.size() ^ y.size());
  const qsizetype n = std::max(x.size(), y.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char cx = i < x.size() ? uchar(x[i]) : 0, cy = i < y.size() ? uchar(y[i]) : 0;
    diferenca |= unsigned(cx ^ cy);
  }
  return diferenca == 0;
}

QCoro::Task<void> IntegracaoNavegador::_parear(QPointer<QWebSocket> ws, Json m) {
  const QString codigo = comoTexto(m, "code");
  const bool vale = _codigo && _agora() <= _expiraEm && tokensIguais(codigo, *_codigo);
  if (!vale) {
    if (_codigo && ++_errosDoCodigo >= kTentativasDoCodigo) {
      _codigo.reset();
      _errosDoCodigo = 0;
      Q_EMIT mudou();
    }
    _enviar(ws, Json{{"type", "pair_result"}, {"ok", false}, {"error", "invalid_code"}});
    co_return;
  }
  const QString nome = normalizarNome(m.contains("browser") ? comoTexto(m, "browser") : QString());
  QByteArray bruto(32, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bruto.begin(), bruto.end());
  const QString token =
      QString::fromLatin1(bruto.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  const QString id = QString::fromLatin1(
      QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  _tokens.insert(id, token);
  Guarda eu(this);
  const QWebSocket *conexao = ws.data();
  _pareando.insert(conexao);
  bool gravou = true;
  try {
    GUARDADO(eu, co_await _store.salvarTokensNavegador(_tokens));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("navegador"), QStringLiteral("pareamento não gravado: ") + QString::fromUtf8(e.what()));
    gravou = false;
  }
  if (!eu) co_return;
  _pareando.remove(conexao);
  if (!gravou) {
    // The extension never gets this token: it opens nothing, and the code
    // stays for another try.
    _tokens.remove(id);
    _enviar(ws, Json{{"type", "pair_result"}, {"ok", false}, {"error", "token_not_saved"}});
    co_return;
  }
  _codigo.reset();
  _errosDoCodigo = 0;
  _enviar(ws, Json{{"type", "pair_result"}, {"ok", true}, {"token", token.toStdString()}, {"clientId", id.toStdString()},
                   {"browser", nome.toStdString()}});
  Q_EMIT mudou();
}

void IntegracaoNavegador::_saudar(QWebSocket *ws, const Json &m) {
  const QString token = comoTexto(m, "token");
  std::optional<QString> id;
  // Every entry is compared, so the time says nothing of which one matched.
  for (auto it = _tokens.cbegin(); it != _tokens.cend(); ++it)
    if (tokensIguais(it.value(), token) && !id && !token.isEmpty()) id = it.key();
  if (!id) {
    _enviar(ws, Json{{"type", "hello_result"}, {"ok", false}, {"error", "invalid_token"}});
    return;
  }
  ClienteNavegador c;
  c.conectadoEm = QDateTime::currentDateTime();
  c.id = *id;
  c.nome = normalizarNome(m.contains("browser") ? comoTexto(m, "browser") : QString());
  c.versao = comoTexto(m, "version");
  const int i = _indiceDe(ws);
  if (i >= 0) _clientes[i].second = c;
  else _clientes.append({QPointer<QWebSocket>(ws), c});
  _enviar(ws, Json{{"type", "hello_result"}, {"ok", true}, {"config", configuracaoDeSites()}});
  Q_EMIT mudou();
}

void IntegracaoNavegador::_relatoDaAba(QWebSocket *ws, const Json &m) {
  const int i = _indiceDe(ws);
  if (i < 0) return;
  ClienteNavegador &c = _clientes[i].second;
  const QString titulo = comoTexto(m, "title").trimmed(), url = comoTexto(m, "url").trimmed();
  if (!titulo.isEmpty()) c.titulo = comoTexto(m, "title");
  if (!url.isEmpty()) c.url = comoTexto(m, "url");
  Q_EMIT mudou();
}

QCoro::Task<void> IntegracaoNavegador::revogar(QString clienteId) {
  _tokens.remove(clienteId);
  std::exception_ptr falha;
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await _store.salvarTokensNavegador(_tokens));
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  const auto copia = _clientes;
  for (const auto &[ws, c] : copia) {
    if (c.id != clienteId) continue;
    _clientes.removeAt(_indiceDe(ws));
    if (ws) ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Pareamento revogado"));
  }
  Q_EMIT mudou();
  if (falha) std::rethrow_exception(falha);
}

Json IntegracaoNavegador::configuracaoDeSites() const {
  Json bloqueados = Json::array();
  for (const QString &s : _store.sitesBloqueadosNavegador()) bloqueados.push_back(s.toStdString());
  return Json{{"policy", _store.politicaSitesNavegador().toStdString()}, {"blocked", bloqueados}};
}

void IntegracaoNavegador::sincronizarConfiguracao() {
  const Json m{{"type", "config"}, {"config", configuracaoDeSites()}};
  for (const auto &[ws, c] : _clientes) _enviar(ws, m);
}

QCoro::Task<Json> IntegracaoNavegador::_enviarComando(QString acao, Json argumentos) {
  if (_clientes.isEmpty() || !_clientes.first().first) throw std::runtime_error("browser_not_connected");
  const QString id = idDoComando();
  auto p = std::make_shared<Pendente>();
  _pendentes.insert(id, p);
  // The model's arguments first: the three fields the gate allowed are
  // written last, so no argument can change them.
  Json m = Json::object();
  if (argumentos.is_object())
    for (auto it = argumentos.begin(); it != argumentos.end(); ++it) m[it.key()] = it.value();
  m["type"] = "command";
  m["id"] = id.toStdString();
  m["action"] = acao.toStdString();
  _enviar(_clientes.first().first, m);
  const std::function<void(QObject *, Espera::Chegou)> ligar = [p](QObject *, Espera::Chegou chegou) {
    p->avisar = std::move(chegou);
  };
  const std::function<bool()> pronto = [p] { return p->resultado.has_value() || p->encerrada; };
  Espera espera(this, int(_opcoes.limiteDoComando.count()), ligar, pronto);
  Guarda eu(this, []() -> Json { throw std::runtime_error("integração encerrada"); });
  GUARDADO(eu, co_await espera);
  _pendentes.remove(id);
  p->avisar = nullptr;
  if (p->encerrada) throw std::runtime_error("integração encerrada");
  if (!p->resultado) throw std::runtime_error("o navegador não respondeu a tempo");
  co_return Json(*p->resultado);
}

QCoro::Task<std::optional<QString>> IntegracaoNavegador::lerAbaAtiva() {
  if (!conectado()) co_return std::nullopt;
  Json r;
  try {
    r = co_await _enviarComando(QStringLiteral("read_active_tab"), Json::object());
  } catch (const std::exception &) {
    co_return std::nullopt;
  }
  if (!r.is_object() || r.value("ok", Json()) != Json(true)) co_return std::nullopt;
  const QString titulo = comoTexto(r, "title").trimmed(), url = comoTexto(r, "url").trimmed(),
                texto = comoTexto(r, "text").trimmed();
  const auto visual = r.find("visual"), rede = r.find("rede");
  const bool temVisual = visual != r.end() && visual->is_object();
  if (texto.isEmpty() && !temVisual) co_return std::nullopt;
  Json o = Json::object();
  if (!titulo.isEmpty()) o["title"] = titulo.toStdString();
  if (!url.isEmpty()) o["url"] = url.toStdString();
  o["text"] = texto.toStdString();
  if (temVisual) o["visual"] = *visual;
  if (rede != r.end() && rede->is_object()) o["rede"] = *rede;
  co_return json::qtexto(o);
}

QCoro::Task<std::optional<QByteArray>> IntegracaoNavegador::capturarAbaAtiva() {
  if (!conectado()) co_return std::nullopt;
  Json r;
  try {
    r = co_await _enviarComando(QStringLiteral("capture_screenshot"), Json::object());
  } catch (const std::exception &) {
    co_return std::nullopt;
  }
  if (!r.is_object() || r.value("ok", Json()) != Json(true)) co_return std::nullopt;
  const QString dataUrl = comoTexto(r, "dataUrl");
  static const QString prefixo = QStringLiteral("data:image/png;base64,");
  if (!dataUrl.startsWith(prefixo)) co_return std::nullopt;
  const auto d = QByteArray::fromBase64Encoding(dataUrl.mid(dataUrl.indexOf(QLatin1Char(',')) + 1).toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!d || d.decoded.isEmpty() || d.decoded.size() > kMaiorImagem) co_return std::nullopt;
  co_return d.decoded;
}

QCoro::Task<QString> IntegracaoNavegador::agir(QString acao, Json argumentos) {
  const Json r = co_await _enviarComando(acao, std::move(argumentos));
  if (r.is_object() && r.value("ok", Json()) == Json(true))
    co_return r.contains("message") && !r["message"].is_null() ? comoTexto(r, "message") : QStringLiteral("Ação concluída.");
  co_return QStringLiteral("Não foi possível agir no navegador: ") +
      (r.is_object() && r.contains("error") && !r["error"].is_null() ? comoTexto(r, "error")
                                                                     : QStringLiteral("falha desconhecida"));
}

QCoro::Task<void> IntegracaoNavegador::parar() {
  const auto copia = _conexoes;
  _clientes.clear();
  for (const QPointer<QWebSocket> &ws : copia)
    if (ws) ws->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Vexora encerrado"));
  _conexoes.clear();
  const auto pendentes = _pendentes;
  _pendentes.clear();
  for (const std::shared_ptr<Pendente> &p : pendentes) {
    if (p->resultado) continue;
    p->encerrada = true;
    p->chegou();
  }
  if (_servidor) {
    _servidor->close();
    for (QTcpSocket *s : _servidor->findChildren<QTcpSocket *>()) s->abort();
    _servidor->deleteLater();
    _servidor = nullptr;
  }
  if (_ws) {
    _ws->close();
    _ws->deleteLater();
    _ws = nullptr;
  }
  Q_EMIT mudou();
  co_return;
}

QString IntegracaoNavegador::normalizarNome(const QString &nome) {
  const QString l = nome.toLower();
  if (l.contains(QLatin1String("edg"))) return QStringLiteral("Microsoft Edge");
  if (l.contains(QLatin1String("safari"))) return QStringLiteral("Safari");
  if (l.contains(QLatin1String("chrome"))) return QStringLiteral("Google Chrome");
  const QString t = nome.trimmed();
  return t.isEmpty() ? QStringLiteral("Navegador") : t;
}
