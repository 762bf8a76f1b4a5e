/*
 * Keeps a terminal screen attached to a remote session over a WebSocket and attaches again after a
 * drop until told to detach. conectar opens a new socket, sends the key and the connection id as
 * its first frame and hooks the screen's typing and resizing to it. Output frames gather in
 * _pendente, and a timer moves them to the screen in slices. A close, an error or a missed
 * deadline ends in _aoCair, which discards the socket and schedules the next try. Handlers compare
 * their socket with _canal, so late signals of a discarded one do nothing.
 */
#include "core/terminal/nuvem_terminal.h"

#include "data/base/json.h"

#include <QHostAddress>
#include <QWebSocket>

using namespace std::chrono_literals;

std::function<std::chrono::milliseconds(int)> NuvemTerminal::relogioDeReligar = &NuvemTerminal::esperaDeReligar;

namespace {

bool noLoopback(const QString &host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress a(host);
  return !a.isNull() && a.isLoopback();
}

} // namespace

NuvemTerminal::NuvemTerminal(QString base, QString chave, QString conexaoId, QObject *parent)
    : QObject(parent), tela(80, 24, 8000), _base(std::move(base)), _chave(std::move(chave)),
      _conexaoId(std::move(conexaoId)) {
  _religar.setSingleShot(true);
  connect(&_religar, &QTimer::timeout, this, [this] {
    if (!_desanexado) conectar();
  });
  _prazo.setSingleShot(true);
  connect(&_prazo, &QTimer::timeout, this, [this] {
    if (_canal && _canal->state() != QAbstractSocket::ConnectedState) _aoCair();
  });
  // Interval 0 fires once per turn of the event loop, so input and painting get their chance
  // between slices.
  _escoamento.setInterval(0);
  connect(&_escoamento, &QTimer::timeout, this, &NuvemTerminal::_escoar);
}

NuvemTerminal::~NuvemTerminal() { desanexar(); }

QUrl NuvemTerminal::enderecoDe(const QString &base) {
  const QUrl b(base.trimmed());
  QUrl u;
  // Any scheme but https becomes ws, which conectar then accepts for the loopback alone.
  u.setScheme(b.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
  u.setHost(b.host());
  if (b.port() != -1) u.setPort(b.port());
  u.setPath(QStringLiteral("/ssh-nuvem/ws"));
  return u;
}

std::chrono::milliseconds NuvemTerminal::esperaDeReligar(int tentativas) {
  // Try 1 waits 2 s, try 3 waits 6 s, and try 6 or later 12 s; 0 counts as 1.
  return std::chrono::milliseconds(std::clamp(tentativas, 1, 6) * 2000);
}

void NuvemTerminal::_mudarEstado(const QString &e) {
  _estado = e;
  Q_EMIT mudou();
}

void NuvemTerminal::_soltarCanal() {
  tela.aoDigitar = nullptr;
  tela.aoRedimensionar = nullptr;
  _prazo.stop();
  if (QWebSocket *c = _canal) {
    // The pointer is cleared and the signals are cut before abort, whose own disconnected signal
    // would otherwise lead back into _aoCair. deleteLater is needed because this can run inside a
    // signal of that same socket.
    _canal = nullptr;
    c->disconnect(this);
    c->abort();
    c->deleteLater();
  }
}

void NuvemTerminal::conectar() {
  _desanexado = false;
  _religar.stop();
  _soltarCanal();
  _mudarEstado(QStringLiteral("conectando"));
  const QUrl u = enderecoDe(_base);
  // The account's key goes in the first frame: in the clear only to this
  // computer.
  if (u.scheme() == u"ws" && !noLoopback(u.host())) {
    tela.escrever(QStringLiteral("\r\n\x1b[31mNão anexo a esta sessão: o endereço do serviço não é https, e a chave da "
                                 "sua conta iria sem cifra pela rede.\x1b[0m\r\n"));
    _mudarEstado(QStringLiteral("caido"));
    // No retry is scheduled: the same address would be refused again.
    return;
  }
  auto *c = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // A frame past this is a service gone wrong: the channel ends and is
  // opened again.
  c->setMaxAllowedIncomingFrameSize(1024 * 1024);
  c->setMaxAllowedIncomingMessageSize(1024 * 1024);
  _canal = c;
  connect(c, &QWebSocket::connected, this, [this, c] {
    if (c != _canal) return;
    _prazo.stop();
    Json primeiro = Json::object();
    primeiro["api_key"] = json::u8(_chave);
    primeiro["conexao_id"] = json::u8(_conexaoId);
    _enviar(QByteArray::fromStdString(json::texto(primeiro)));
    tela.aoDigitar = [this](QString t) {
      Json j = Json::object();
      j["tipo"] = "entrada";
      j["dados"] = json::u8(t);
      _enviar(QByteArray::fromStdString(json::texto(j)));
    };
    tela.aoRedimensionar = [this](int colunas, int linhas) {
      Json j = Json::object();
      j["tipo"] = "tamanho";
      j["cols"] = colunas;
      j["rows"] = linhas;
      _enviar(QByteArray::fromStdString(json::texto(j)));
    };
    // An opened connection clears the count, so the next drop waits 2 s again.
    _tentativas = 0;
  });
  connect(c, &QWebSocket::textMessageReceived, this, [this, c](const QString &t) {
    if (c == _canal) _frame(t);
  });
  connect(c, &QWebSocket::disconnected, this, [this, c] {
    if (c == _canal) _aoCair();
  });
  connect(c, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, c](QAbstractSocket::SocketError) {
    if (c == _canal) _aoCair();
  });
  // A socket not connected within 20 s counts as dropped; connecting stops this timer.
  _prazo.start(20000);
  c->open(u);
}

void NuvemTerminal::desanexar() {
  _desanexado = true;
  _religar.stop();
  _escoamento.stop();
  _soltarCanal();
}

void NuvemTerminal::_enviar(const QByteArray &json) {
  // Without an open socket the frame is dropped, not queued.
  if (_canal && _canal->state() == QAbstractSocket::ConnectedState) _canal->sendTextMessage(QString::fromUtf8(json));
}

void NuvemTerminal::_aoCair() {
  _soltarCanal();
  if (_desanexado) return;
  _mudarEstado(QStringLiteral("caido"));
  _agendar();
}

void NuvemTerminal::_agendar() {
  if (_desanexado) return;
  _tentativas = std::clamp(_tentativas + 1, 1, 6);
  _religar.start(relogioDeReligar(_tentativas));
}

void NuvemTerminal::_frame(const QString &texto) {
  const std::optional<Json> j = json::ler(texto);
  if (!j || !j->is_object()) return;
  const QString tipo = json::str(*j, "tipo");
  if (tipo == u"saida") {
    // Output alone proves the session is live, even with no "pronto" before it.
    if (_estado != u"ligado") _mudarEstado(QStringLiteral("ligado"));
    _pendente += json::str(*j, "dados");
    // A service that never stops writing loses its oldest output, never the
    // screen's responsiveness.
    if (_pendente.size() > kTetoPendente) {
      _pendente = _pendente.right(kTetoPendente);
      // The cut counts UTF-16 units and may split a pair; the orphaned second half is removed.
      if (_pendente.size() && _pendente[0].isLowSurrogate()) _pendente.remove(0, 1);
      if (!_avisouDescarte) {
        _avisouDescarte = true;
        tela.escrever(QStringLiteral("\r\n\x1b[33m[saída demais; parte dela foi descartada]\x1b[0m\r\n"));
      }
    }
    if (!_escoamento.isActive()) _escoamento.start();
  } else if (tipo == u"estado") {
    if (json::str(*j, "estado") == u"pronto" && _estado != u"ligado") _mudarEstado(QStringLiteral("ligado"));
  } else if (tipo == u"erro") {
    // The field is set directly, so that mudou goes out only once the message is on the screen.
    _estado = QStringLiteral("caido");
    tela.escrever(QStringLiteral("\r\n\x1b[31m") + json::str(*j, "texto") + QStringLiteral("\x1b[0m\r\n"));
    Q_EMIT mudou();
  }
}

void NuvemTerminal::_escoar() {
  if (_pendente.isEmpty()) {
    _escoamento.stop();
    // The discard notice may appear again only after the queue has been emptied.
    _avisouDescarte = false;
    return;
  }
  qsizetype n = std::min(kPorVez, _pendente.size());
  // While more text waits, a slice ending on the first half of a pair leaves it for the next
  // slice, together with its second half.
  if (n < _pendente.size() && _pendente[n - 1].isHighSurrogate()) --n;
  tela.escrever(_pendente.left(n));
  _pendente.remove(0, n);
}
