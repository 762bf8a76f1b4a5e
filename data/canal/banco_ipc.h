#pragma once

#include "data/base/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <list>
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

  // A connection first has `esperaDoTokenMs` to send its token; one that has
  // not is closed. Once in, it has `esperaDaLinhaMs` (20 s) for the rest of
  // its line. Tests shorten both and the caps.
  int esperaDoTokenMs = 2000;
  int esperaDaLinhaMs = 20000;
  qint64 limiteDaLinha = limiteDaLinhaPadrao;
  // Connections still without their token held at once: a newcomer past it
  // closes the one that has waited longest, so idle local peers cannot keep
  // a window out. Windows that sent theirs have their own slots.
  int maximoSemToken = 32;
  int maximoDeConexoes = 16;
  // The bytes all connections may hold together.
  qint64 limiteEmMemoria = limiteDaLinhaPadrao;

  int conexoesAbertas() const { return _contas->abertas; }
  int conexoesSemToken() const { return int(_contas->semToken.size()); }
  int conexoesAutenticadas() const { return _contas->autenticadas; }
  qint64 bytesRetidos() const { return _contas->retidos; }

  // What the open connections share with the server; it outlives both.
  struct Contas {
    int abertas = 0;
    int autenticadas = 0;
    qint64 retidos = 0;
    std::list<QPointer<QTcpSocket>> semToken; // oldest first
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
  enum Estado { ok, tempoEsgotado, grandeDemais, naoAutorizado, semMemoria, semVaga } estado = ok;
  QByteArray linha;
};
QCoro::Task<LinhaLida> lerPrimeiraLinha(QPointer<QTcpSocket> s, int esperaMs, qint64 limite);

// The value of a "token" field that opens a request line ({"token":"…", …),
// or nothing when the line does not open with one.
std::optional<QString> tokenDoInicio(const QByteArray &inicio);

} // namespace banco_ipc
