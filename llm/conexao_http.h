#pragma once

#include "llm/http.h"

#include <QSslSocket>
#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

class Cancelamento;

// One HTTP/1.1 exchange on a socket of our own ("Connection: close"). The
// socket's read buffer is capped and lives in our thread, so a server that
// writes faster than we read waits in its own buffers and the kernel's, not
// in our memory.
class ConexaoHttp : public std::enable_shared_from_this<ConexaoHttp> {
public:
  ~ConexaoHttp();

  // Connects, sends and reads the head (following redirects to the same
  // origin) within `limite`. Every failure is an LlmException with a sentence.
  static QCoro::Task<std::shared_ptr<ConexaoHttp>> abrir(PedidoHttp pedido, std::shared_ptr<Cancelamento> cancelamento,
                                                         std::chrono::milliseconds limite);

  int status() const { return _status; }
  QByteArray cabecalho(const QByteArray &nome) const;

  // The next piece of the body (at most the read-ahead), nothing at its end.
  static QCoro::Task<std::optional<QByteArray>> proximoPedaco(std::shared_ptr<ConexaoHttp> eu,
                                                              std::chrono::milliseconds limite);
  void abortar();

private:
  enum class Corpo { vazio, tamanho, pedacos, ateFechar };
  enum class Pedaco { tamanho, dados, fimDosDados, trailers };

  ConexaoHttp() = default;
  void _conectar(const PedidoHttp &pedido);
  bool _lerMais();
  bool _conectado() const;
  void _enviarMais();
  bool _pronto() const;
  bool _lerCabecaDoBruto();
  void _enquadrar(const QByteArray &metodo);
  void _tirar(std::optional<QByteArray> &saida, bool &fim);
  [[noreturn]] void _falhaDoSocket() const;

  static QCoro::Task<bool> _esperar(std::shared_ptr<ConexaoHttp> eu, std::chrono::steady_clock::time_point fim,
                                    bool semFim);
  static QCoro::Task<void> _lerCabeca(std::shared_ptr<ConexaoHttp> eu, QByteArray metodo,
                                      std::chrono::steady_clock::time_point fim);

  std::unique_ptr<QSslSocket, ApagarDepois> _s;
  QUrl _url;
  bool _tls = false;
  QByteArrayList _aEnviar; // the request's head and body, sent once the connection is up
  qint64 _enviado = 0;      // of the first piece
  bool _abortado = false;
  int _status = 0;
  Cabecalhos _cabecalhos;
  QByteArray _bruto; // read from the socket, not yet handed on
  Corpo _corpo = Corpo::vazio;
  Pedaco _pedaco = Pedaco::tamanho;
  qint64 _resta = 0;
  bool _acabou = false;
  std::optional<std::chrono::steady_clock::time_point> _fimDaConexao;
};
