#pragma once

#include "data/base/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QTcpServer;
class QTcpSocket;

// Where a floating window sends its database writes: the main window's
// loopback port and the token it drew for this start.
struct EndpointBancoIpc {
  int porta = 0;
  QString token;
};

// The main window's side: runs one action by name with its data map and
// answers the "resultado" value (null for most actions).
using ExecutorBancoIpc = std::function<QCoro::Task<Json>(QString acao, Json dados)>;

// A refused or failed request, seen by the client.
class ErroBancoIpc : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The main window's channel: one request line and one answer line per
// connection, on 127.0.0.1 only, every request carrying the token.
class ServidorBancoIpc : public QObject {
  Q_OBJECT
public:
  // A request line longer than this is refused unread, so a peer cannot make
  // the main window buffer without end.
  static constexpr qint64 limiteDaLinhaPadrao = 64ll * 1024 * 1024;
  // The token comes first in a request; a line whose first bytes do not carry
  // it is refused before anything more is read.
  static constexpr qint64 limiteDoInicio = 4096;

  explicit ServidorBancoIpc(ExecutorBancoIpc executor, QObject *parent = nullptr);
  ~ServidorBancoIpc() override;

  // Listens on the loopback with a port the system picks and a fresh token.
  // Throws ErroBancoIpc when it cannot listen.
  static std::unique_ptr<ServidorBancoIpc> iniciar(ExecutorBancoIpc executor);

  const EndpointBancoIpc &endpoint() const { return _endpoint; }
  void fechar();

  // Tests shorten the 20-second wait for the request line and the caps.
  // A connection that has not sent its whole line within the wait is closed.
  int esperaDaLinhaMs = 20000;
  qint64 limiteDaLinha = limiteDaLinhaPadrao;
  // Connections served at once (more wait in the system's queue, holding no
  // descriptor of ours) and the bytes all of them may hold together.
  int maximoDeConexoes = 16;
  qint64 limiteEmMemoria = limiteDaLinhaPadrao;

  int conexoesAbertas() const { return _contas->abertas; }
  qint64 bytesRetidos() const { return _contas->retidos; }

  // What the open connections share with the server; it outlives both.
  struct Contas {
    int abertas = 0;
    qint64 retidos = 0;
    std::function<void()> aoLiberar;
  };

private:
  void aceitar();
  QCoro::Task<void> atenderConexao(QPointer<QTcpSocket> s);

  QTcpServer *_servidor = nullptr;
  EndpointBancoIpc _endpoint;
  ExecutorBancoIpc _executor;
  std::shared_ptr<Contas> _contas = std::make_shared<Contas>();
};

// The floating window's side. Holds no connection between requests.
class ClienteBancoIpc {
public:
  explicit ClienteBancoIpc(EndpointBancoIpc endpoint) : _endpoint(std::move(endpoint)) {}

  // Sends one action and answers its "resultado"; throws ErroBancoIpc on a
  // refused connection, a time-out or an answer whose "ok" is not true.
  QCoro::Task<Json> executar(QString acao, Json dados = Json::object()) const;

  const EndpointBancoIpc &endpoint() const { return _endpoint; }

  int esperaDaConexaoMs = 5000;
  int esperaDaRespostaMs = 30000;

private:
  EndpointBancoIpc _endpoint;
};

namespace banco_ipc {

// 32 random bytes as 64 lower-case hexadecimal digits.
QString novoToken();

// Equality that takes the same time wherever the texts differ.
bool tokensIguais(const QString &a, const QString &b);

// Reads up to the first line break (or the end of the stream) within the
// deadline, without the line break.
struct LinhaLida {
  enum Estado { ok, tempoEsgotado, grandeDemais, naoAutorizado, semMemoria } estado = ok;
  QByteArray linha;
};
QCoro::Task<LinhaLida> lerPrimeiraLinha(QPointer<QTcpSocket> s, int esperaMs, qint64 limite);

// The value of a "token" field that opens a request line ({"token":"…", …),
// or nothing when the line does not open with one.
std::optional<QString> tokenDoInicio(const QByteArray &inicio);

} // namespace banco_ipc
