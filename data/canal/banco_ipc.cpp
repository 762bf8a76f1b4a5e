#include "data/canal/banco_ipc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QCoroFuture>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include "data/base/espera_de_socket.h"
#include "data/base/no_trabalhador.h"
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace banco_ipc {

QString novoToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw ErroBancoIpc("sem gerador seguro de números");
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

bool tokensIguais(const QString &a, const QString &b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  if (x.size() != y.size() || x.isEmpty()) return false;
  return CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

QCoro::Task<LinhaLida> lerPrimeiraLinha(QPointer<QTcpSocket> s, int esperaMs, qint64 limite) {
  QDeadlineTimer prazo(esperaMs);
  QByteArray buf;
  for (;;) {
    if (!s) co_return LinhaLida{LinhaLida::tempoEsgotado, {}};
    buf += s->read(limite + 1 - buf.size());
    const qsizetype fim = buf.indexOf('\n');
    if (fim >= 0) {
      buf.truncate(fim);
      co_return LinhaLida{LinhaLida::ok, buf};
    }
    if (buf.size() > limite) co_return LinhaLida{LinhaLida::grandeDemais, {}};
    if (s->state() != QAbstractSocket::ConnectedState && s->bytesAvailable() == 0) {
      // The peer closed after writing a line without its break.
      if (!buf.isEmpty()) co_return LinhaLida{LinhaLida::ok, buf};
      co_return LinhaLida{LinhaLida::tempoEsgotado, {}};
    }
    const qint64 resta = prazo.remainingTime();
    if (resta <= 0) co_return LinhaLida{LinhaLida::tempoEsgotado, {}};
    if (s->bytesAvailable() > 0) continue;
    co_await EsperaDeSocket(s.data(), EsperaDeSocket::leitura, int(resta));
  }
}

std::optional<QString> tokenDoInicio(const QByteArray &inicio) {
  static const QRegularExpression abertura(
      QStringLiteral(R"re(^\s*\{\s*"token"\s*:\s*"([^"\\]*)")re"));
  const auto m = abertura.match(QString::fromUtf8(inicio));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

} // namespace banco_ipc

using namespace banco_ipc;

namespace {

using Contas = ServidorBancoIpc::Contas;

// A connection's place among those served, given back when it ends.
struct Vaga {
  std::shared_ptr<Contas> contas;
  QPointer<QTcpSocket> s;
  bool autenticada = false;
  void sairDaEspera() {
    auto &l = contas->semToken;
    for (auto it = l.begin(); it != l.end(); ++it)
      if (*it == s) {
        l.erase(it);
        break;
      }
  }
  ~Vaga() {
    --contas->abertas;
    if (autenticada) --contas->autenticadas;
    sairDaEspera();
  }
};

// The bytes one connection holds, counted against what all may hold.
struct Retencao {
  std::shared_ptr<Contas> contas;
  qint64 teto = 0;
  qint64 n = 0;
  bool reservar(qint64 k) {
    if (contas->retidos + k > teto) return false;
    contas->retidos += k;
    n += k;
    return true;
  }
  ~Retencao() { contas->retidos -= n; }
};

struct Prazos {
  int token = 0;
  int linha = 0;
};

// The server's read of one request line. The token is checked on the first
// bytes, within the short first deadline: a line that does not open with
// the right one is refused there, before any more of it is read or held.
// Once it has, `entrar` gives it an authenticated slot (false: none free) and
// the line's own deadline starts.
QCoro::Task<LinhaLida> lerPedido(QPointer<QTcpSocket> s, Prazos prazos, qint64 limite, QString token,
                                 Retencao &retencao, std::function<bool()> entrar) {
  QDeadlineTimer prazo(prazos.token);
  QByteArray buf;
  bool autorizado = false;
  for (;;) {
    if (!s) co_return LinhaLida{LinhaLida::tempoEsgotado, {}};
    const qint64 teto = autorizado ? limite + 1 : ServidorBancoIpc::limiteDoInicio;
    const qint64 cabe = std::min<qint64>(s->bytesAvailable(), teto - buf.size());
    if (cabe > 0) {
      if (autorizado && buf.size() + cabe > limite) {
        // Over the cap unless its line ends within it: that is this
        // request's own fault, whatever the others hold.
        const qsizetype fim = s->peek(cabe).indexOf('\n');
        if (fim < 0 || buf.size() + fim > limite) co_return LinhaLida{LinhaLida::grandeDemais, {}};
      }
      if (!retencao.reservar(cabe)) co_return LinhaLida{LinhaLida::semMemoria, {}};
      buf += s->read(cabe);
    }
    const qsizetype fim = buf.indexOf('\n');
    const bool fechou = s->state() != QAbstractSocket::ConnectedState && s->bytesAvailable() == 0;
    if (!autorizado && (fim >= 0 || buf.size() >= ServidorBancoIpc::limiteDoInicio || fechou)) {
      const auto t = tokenDoInicio(fim >= 0 ? buf.left(fim) : buf);
      if (t && tokensIguais(*t, token)) {
        autorizado = true;
        if (!entrar()) co_return LinhaLida{LinhaLida::semVaga, {}};
        prazo = QDeadlineTimer(prazos.linha);
      } else if (fim < 0 && !fechou) {
        // A short line is answered from its whole text; a long one never is.
        co_return LinhaLida{LinhaLida::naoAutorizado, {}};
      }
    }
    if (fim >= 0) {
      buf.truncate(fim);
      co_return LinhaLida{LinhaLida::ok, buf};
    }
    if (buf.size() > limite) co_return LinhaLida{LinhaLida::grandeDemais, {}};
    if (fechou) {
      // The peer closed after writing a line without its break.
      if (!buf.isEmpty()) co_return LinhaLida{LinhaLida::ok, buf};
      co_return LinhaLida{LinhaLida::tempoEsgotado, {}};
    }
    const qint64 resta = prazo.remainingTime();
    if (resta <= 0) co_return LinhaLida{LinhaLida::tempoEsgotado, {}};
    if (s->bytesAvailable() > 0 && buf.size() < teto) continue;
    co_await EsperaDeSocket(s.data(), EsperaDeSocket::leitura, int(resta));
  }
}

// UTF-8 with malformed bytes replaced, then JSON; on a worker thread, so a
// large line never holds up the window.
QCoro::Task<std::optional<Json>> decodificar(QByteArray linha) {
  auto f = noTrabalhador([linha = std::move(linha)]() -> std::optional<Json> {
    return json::ler(QString::fromUtf8(linha).toStdString());
  });
  std::optional<Json> j = co_await f;
  co_return j;
}

QByteArray linhaDe(const Json &j) { return QByteArray::fromStdString(json::texto(j) + "\n"); }
Json falha(const QString &erro) {
  Json j = Json::object();
  j["ok"] = false;
  j["erro"] = json::u8(erro);
  return j;
}
Json sucesso(Json resultado) {
  Json j = Json::object();
  j["ok"] = true;
  j["resultado"] = std::move(resultado);
  return j;
}
Json pedidoDe(const QString &token, const QString &acao, Json dados) {
  Json j = Json::object();
  j["token"] = json::u8(token);
  j["acao"] = json::u8(acao);
  j["dados"] = dados.is_object() ? std::move(dados) : Json::object();
  return j;
}
} // namespace

ServidorBancoIpc::ServidorBancoIpc(ExecutorBancoIpc executor, QObject *parent)
    : QObject(parent), _executor(std::move(executor)) {}

ServidorBancoIpc::~ServidorBancoIpc() { fechar(); }

std::unique_ptr<ServidorBancoIpc> ServidorBancoIpc::iniciar(ExecutorBancoIpc executor) {
  auto s = std::make_unique<ServidorBancoIpc>(std::move(executor));
  s->_servidor = new QTcpServer(s.get());
  if (!s->_servidor->listen(QHostAddress::LocalHost, 0))
    throw ErroBancoIpc("não consegui abrir o canal do banco: " +
                       s->_servidor->errorString().toStdString());
  s->_endpoint = {int(s->_servidor->serverPort()), novoToken()};
  QObject::connect(s->_servidor, &QTcpServer::newConnection, s.get(), [srv = s.get()] { srv->aceitar(); });
  return s;
}

void ServidorBancoIpc::fechar() {
  if (_servidor) {
    _servidor->close();
    delete _servidor;
    _servidor = nullptr;
  }
}

void ServidorBancoIpc::aceitar() {
  if (!_servidor) return;
  // Every connection is taken at once, so none waits in the system's queue
  // behind idle ones; the room goes to the newcomer.
  while (_servidor->hasPendingConnections()) {
    QTcpSocket *s = _servidor->nextPendingConnection();
    if (!s) break;
    // The socket belongs to the connection's task; it is not parented to the
    // server so that closing the server does not pull it from under a request.
    s->setParent(nullptr);
    // What the system hands over is read in small steps, never all at once.
    s->setReadBufferSize(64 * 1024);
    auto &espera = _contas->semToken;
    while (!espera.empty() && int(espera.size()) >= std::max(1, maximoSemToken)) {
      const QPointer<QTcpSocket> velha = espera.front();
      espera.pop_front();
      if (velha) velha->abort();
    }
    ++_contas->abertas;
    espera.push_back(QPointer<QTcpSocket>(s));
    atenderConexao(QPointer<QTcpSocket>(s));
  }
}

QCoro::Task<void> ServidorBancoIpc::atenderConexao(QPointer<QTcpSocket> s) {
  Vaga vaga{_contas, s};
  Retencao retencao{_contas, limiteEmMemoria};
  const QString token = _endpoint.token;
  ExecutorBancoIpc executor = _executor;
  const int maximo = maximoDeConexoes;
  auto entrar = [&vaga, maximo] {
    vaga.sairDaEspera();
    if (vaga.contas->autenticadas >= maximo) return false;
    ++vaga.contas->autenticadas;
    vaga.autenticada = true;
    return true;
  };
  Json resposta;
  LinhaLida lida = co_await lerPedido(s, Prazos{esperaDoTokenMs, esperaDaLinhaMs}, limiteDaLinha, token, retencao,
                                      entrar);
  if (lida.estado == LinhaLida::tempoEsgotado) {
    resposta = falha(QStringLiteral("tempo esgotado esperando o pedido"));
  } else if (lida.estado == LinhaLida::grandeDemais) {
    resposta = falha(QStringLiteral("pedido grande demais"));
  } else if (lida.estado == LinhaLida::naoAutorizado) {
    resposta = falha(QStringLiteral("nao autorizado"));
  } else if (lida.estado == LinhaLida::semMemoria || lida.estado == LinhaLida::semVaga) {
    resposta = falha(QStringLiteral("canal do banco ocupado; tente de novo"));
  } else {
    const auto pedido = co_await decodificar(std::move(lida.linha));
    if (!pedido || !pedido->is_object()) {
      resposta = falha(QStringLiteral("pedido não é um objeto JSON"));
    } else if (!tokensIguais(json::str(*pedido, "token"), token)) {
      resposta = falha(QStringLiteral("nao autorizado"));
    } else {
      const QString acao = json::str(*pedido, "acao");
      Json dados = pedido->contains("dados") && (*pedido)["dados"].is_object()
                       ? (*pedido)["dados"]
                       : Json::object();
      try {
        Json resultado = co_await executor(acao, std::move(dados));
        resposta = sucesso(std::move(resultado));
      } catch (const std::exception &e) {
        resposta = falha(QString::fromUtf8(e.what()));
      } catch (...) {
        resposta = falha(QStringLiteral("falha desconhecida"));
      }
    }
  }
  if (!s) co_return;
  s->write(linhaDe(resposta));
  s->flush();
  QDeadlineTimer prazo(5000);
  while (s && s->bytesToWrite() > 0 && !prazo.hasExpired())
    co_await EsperaDeSocket(s.data(), EsperaDeSocket::escrita, int(prazo.remainingTime()));
  if (!s) co_return;
  s->disconnectFromHost();
  s->deleteLater();
}

QCoro::Task<Json> ClienteBancoIpc::executar(QString acao, Json dados) const {
  const EndpointBancoIpc ep = _endpoint;
  const int esperaResposta = esperaDaRespostaMs;
  auto sock = std::make_unique<QTcpSocket>();
  QPointer<QTcpSocket> s(sock.get());
  sock->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(ep.porta));
  const bool ligou = co_await EsperaDeSocket(sock.get(), EsperaDeSocket::conexao, esperaDaConexaoMs);
  if (!ligou)
    throw ErroBancoIpc("Escritor principal recusou " + acao.toStdString() +
                       ": sem conexão com a janela principal");
  const Json pedido = pedidoDe(ep.token, acao, std::move(dados));
  sock->write(linhaDe(pedido));
  sock->flush();
  const LinhaLida lida =
      co_await lerPrimeiraLinha(s, esperaResposta, ServidorBancoIpc::limiteDaLinhaPadrao);
  sock->abort();
  if (lida.estado != LinhaLida::ok)
    throw ErroBancoIpc("Escritor principal recusou " + acao.toStdString() +
                       ": sem resposta da janela principal");
  const auto resposta = json::ler(QString::fromUtf8(lida.linha).toStdString());
  if (!resposta || !resposta->is_object())
    throw ErroBancoIpc("Escritor principal recusou " + acao.toStdString() + ": resposta inválida");
  if (!json::booleano(*resposta, "ok"))
    throw ErroBancoIpc("Escritor principal recusou " + acao.toStdString() + ": " +
                       json::u8(json::str(*resposta, "erro")));
  co_return resposta->contains("resultado") ? (*resposta)["resultado"] : Json();
}
